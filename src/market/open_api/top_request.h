#pragma once
// A call of the marketplace's open platform (TOP) as it goes on the wire: the common parameters, the
// signature and the form body. Pure functions; the clock is the caller's.

#include <chrono>
#include <map>
#include <string>
#include <string_view>

namespace varnel::market::open_api {

// Parameter name -> UTF-8 value; a std::map keeps them sorted by name in byte order, as the signature wants.
using TopParams = std::map<std::string, std::string, std::less<>>;

enum class SignMethod { md5, hmac, hmac_sha256 };

// "md5", "hmac", "hmac-sha256": the value of `sign_method`.
const char* sign_method_name(SignMethod method);

// The signature of every parameter except `sign` and the empty ones: upper-case hex.
std::string top_sign(const TopParams& params, std::string_view secret, SignMethod method);

// The platform's time of `now`: "yyyy-MM-dd HH:mm:ss" in UTC+8 whatever the machine's zone.
std::string top_timestamp(std::chrono::system_clock::time_point now);

struct TopCredentials {
  std::string app_key;
  std::string secret;
  std::string session;  // the seller's authorisation
};

// The call's own parameters with the common ones and the signature; empty values are left out.
TopParams signed_params(std::string_view method, const TopParams& call, const TopCredentials& credentials,
                        SignMethod sign_method, std::chrono::system_clock::time_point now);

// name=value&... with the UTF-8 bytes percent-encoded (letters, digits and -._~ stay).
std::string form_body(const TopParams& params);

}  // namespace varnel::market::open_api
