#pragma once
// The simulated gateway's checks of a request, computed on its own (OpenSSL, own parsing) so that a fault
// in the client's signing or timestamps cannot hide behind the same code on both sides.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace varnel::sandbox::open_api {

using CallParams = std::map<std::string, std::string, std::less<>>;

// An error answer of the platform: code, msg and, for some, a sub-code.
struct GatewayError {
  int code = 0;
  std::string msg;
  std::string sub_code;
  std::string sub_msg;
};

// {"error_response": {...}} of the error.
std::string error_answer(const GatewayError& error);

// The signature the platform expects: upper-case hex, or nothing for an unknown sign_method.
std::optional<std::string> expected_signature(const CallParams& params, std::string_view secret,
                                              std::string_view sign_method);

// "yyyy-MM-dd HH:mm:ss" read as UTC+8; nothing unless it has exactly that form and is a real time.
std::optional<std::chrono::system_clock::time_point> parse_top_timestamp(std::string_view text);

struct GatewayKeys {
  std::string app_key;
  std::string secret;
  std::chrono::seconds timestamp_tolerance{300};
};

// The first failed check of the common parameters and the signature, in the platform's order; the
// session is the caller's to judge.
std::optional<GatewayError> check_common(const CallParams& params, const GatewayKeys& keys,
                                         std::chrono::system_clock::time_point now);

}  // namespace varnel::sandbox::open_api
