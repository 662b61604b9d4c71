#pragma once
// The chat message that carries a card key.

#include <string>

namespace varnel::delivery {

// The template with its "#帐号:123456789#" and "#密码:123456789#" markers replaced, or the template followed by
// the account and password texts when either marker is missing.
std::string compose_delivery_message(const std::string& message_template, const std::string& account,
                                     const std::string& password);

}  // namespace varnel::delivery
