#include "sandbox/open_api/gateway_check.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <ctime>

#include "text/date_text.h"

namespace varnel::sandbox::open_api {
namespace {

std::string upper_hex(const unsigned char* data, unsigned length) {
  std::string out;
  char pair[3];
  for (unsigned i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", data[i]);
    out += pair;
  }
  return out;
}

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int number(std::string_view digits) { return std::stoi(std::string(digits)); }

std::optional<GatewayError> missing(const CallParams& params, const char* name, int code, const char* msg) {
  const auto it = params.find(name);
  if (it == params.end() || it->second.empty()) return GatewayError{code, msg, {}, {}};
  return std::nullopt;
}

std::optional<GatewayError> check_signature(const CallParams& params, const GatewayKeys& keys) {
  if (auto error = missing(params, "sign", 24, "Missing signature")) return error;
  const std::optional<std::string> expected =
      expected_signature(params, keys.secret, params.count("sign_method") ? params.at("sign_method") : "md5");
  if (!expected) return GatewayError{41, "Invalid arguments:sign_method", {}, {}};
  if (*expected != params.at("sign")) return GatewayError{25, "Invalid signature", {}, {}};
  return std::nullopt;
}

}  // namespace

std::string error_answer(const GatewayError& error) {
  QJsonObject body{{"code", error.code}, {"msg", QString::fromStdString(error.msg)}};
  if (!error.sub_code.empty()) {
    body.insert("sub_code", QString::fromStdString(error.sub_code));
    body.insert("sub_msg", QString::fromStdString(error.sub_msg));
  }
  body.insert("request_id", "sandbox");
  return QJsonDocument(QJsonObject{{"error_response", body}}).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<std::string> expected_signature(const CallParams& params, std::string_view secret,
                                              std::string_view sign_method) {
  std::string text;
  for (const auto& [name, value] : params) {
    if (name != "sign" && !value.empty()) text += name + value;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  const auto* key = reinterpret_cast<const unsigned char*>(secret.data());
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  if (sign_method == "md5") {
    const std::string salted = std::string(secret) + text + std::string(secret);
    if (!EVP_Digest(salted.data(), salted.size(), digest, &length, EVP_md5(), nullptr)) return std::nullopt;
  } else if (sign_method == "hmac" || sign_method == "hmac-sha256") {
    const EVP_MD* md = sign_method == "hmac" ? EVP_md5() : EVP_sha256();
    if (!HMAC(md, key, static_cast<int>(secret.size()), data, text.size(), digest, &length)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return upper_hex(digest, length);
}

std::optional<std::chrono::system_clock::time_point> parse_top_timestamp(std::string_view t) {
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':') return std::nullopt;
  const std::string_view fields[] = {t.substr(0, 4),  t.substr(5, 2),  t.substr(8, 2),
                                     t.substr(11, 2), t.substr(14, 2), t.substr(17, 2)};
  for (std::string_view f : fields) {
    if (!all_digits(f)) return std::nullopt;
  }
  std::tm parts{};
  parts.tm_year = number(fields[0]) - 1900;
  parts.tm_mon = number(fields[1]) - 1;
  parts.tm_mday = number(fields[2]);
  parts.tm_hour = number(fields[3]);
  parts.tm_min = number(fields[4]);
  parts.tm_sec = number(fields[5]);
  const std::tm asked = parts;
  const std::time_t utc = text::utc_seconds(parts);
  // It normalises 31 February into March: a changed field means the time does not exist.
  if (parts.tm_mon != asked.tm_mon || parts.tm_mday != asked.tm_mday || parts.tm_hour != asked.tm_hour ||
      parts.tm_min != asked.tm_min || parts.tm_sec != asked.tm_sec)
    return std::nullopt;
  return std::chrono::system_clock::from_time_t(utc - 8 * 3600);
}

std::optional<GatewayError> check_common(const CallParams& params, const GatewayKeys& keys,
                                         std::chrono::system_clock::time_point now) {
  if (auto error = missing(params, "method", 21, "Missing method")) return error;
  if (auto error = missing(params, "app_key", 28, "Missing app key")) return error;
  if (params.at("app_key") != keys.app_key) return GatewayError{29, "Invalid app Key", {}, {}};
  if (auto error = missing(params, "timestamp", 30, "Missing timestamp")) return error;
  const auto sent = parse_top_timestamp(params.at("timestamp"));
  if (!sent || *sent > now + keys.timestamp_tolerance || *sent < now - keys.timestamp_tolerance)
    return GatewayError{31, "Invalid timestamp", {}, {}};
  if (auto error = missing(params, "format", 23, "Invalid format")) return error;
  if (params.at("format") != "json") return GatewayError{23, "Invalid format", {}, {}};
  if (auto error = missing(params, "v", 32, "Missing version")) return error;
  if (params.at("v") != "2.0") return GatewayError{34, "Unsupported version", {}, {}};
  return check_signature(params, keys);
}

}  // namespace varnel::sandbox::open_api
