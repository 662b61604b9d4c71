#pragma once
// The chat message that carries a card key.

#include <string>
#include <vector>

#include "delivery/card_key.h"

namespace varnel::delivery {

// The template with its "#帐号:123456789#" and "#密码:123456789#" markers replaced, or the template followed by
// the account and password texts when either marker is missing.
std::string compose_delivery_message(const std::string& message_template, const std::string& account,
                                     const std::string& password);
// The message of an order of several units: the template filled once per key, in the keys' order, one after
// the other with a line break between them.
std::string compose_delivery_message(const std::string& message_template, const std::vector<CardKey>& keys);

}  // namespace varnel::delivery
