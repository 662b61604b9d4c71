#pragma once
// Logging the program in to the seller's marketplace account and out again.

#include "base/timing.h"
#include "market/endpoints.h"

#include <optional>
#include <string>
#include <string_view>

namespace varnel::market {

// The login form: the encoded account and password, then the fixed fields. Texts are UTF-8. Nothing
// when the account or the password cannot be converted.
std::optional<std::string> login_form_body(std::string_view account, std::string_view password,
                                           const Endpoints& endpoints);

// A login page is accepted when "我是买家" occurs anywhere in it (GB18030 bytes). Without a converter for
// the marker no page is.
bool login_page_accepted(std::string_view page);

enum class LoginAnswer {
  accepted,
  refused,     // a whole answer without the marker
  no_answer,   // no host, a time-out, a connection broken before the answer ended
  unsendable,  // the account or the password has characters the form cannot carry; nothing was sent
};

// Posts the login form. The cookies of the answer stay with the HTTP engine for every later request.
LoginAnswer market_login(std::string_view account, std::string_view password, const Endpoints& endpoints,
                         const Timing& timing);

// Sends the logout request; its answer does not matter.
void market_logout(const Endpoints& endpoints, const Timing& timing);

}  // namespace varnel::market
