#include "market/open_api/top_request.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <cstdio>
#include <ctime>

#include "text/date_text.h"

namespace varnel::market::open_api {
namespace {

std::string sign_text(const TopParams& params) {
  std::string text;
  for (const auto& [name, value] : params) {
    if (name == "sign" || value.empty()) continue;
    text += name;
    text += value;
  }
  return text;
}

QByteArray bytes(std::string_view text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void append_encoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if (unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
}

}  // namespace

const char* sign_method_name(SignMethod method) {
  switch (method) {
    case SignMethod::md5:
      return "md5";
    case SignMethod::hmac:
      return "hmac";
    case SignMethod::hmac_sha256:
      return "hmac-sha256";
  }
  return "hmac-sha256";
}

std::string top_sign(const TopParams& params, std::string_view secret, SignMethod method) {
  const QByteArray text = bytes(sign_text(params));
  const QByteArray key = bytes(secret);
  QByteArray digest;
  switch (method) {
    case SignMethod::md5:
      digest = QCryptographicHash::hash(key + text + key, QCryptographicHash::Md5);
      break;
    case SignMethod::hmac:
      digest = QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Md5);
      break;
    case SignMethod::hmac_sha256:
      digest = QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256);
      break;
  }
  return digest.toHex().toUpper().toStdString();
}

std::string top_timestamp(std::chrono::system_clock::time_point now) {
  const std::time_t beijing = std::chrono::system_clock::to_time_t(now) + 8 * 3600;
  const std::tm parts = text::utc_tm(beijing);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

TopParams signed_params(std::string_view method, const TopParams& call, const TopCredentials& credentials,
                        SignMethod sign_method, std::chrono::system_clock::time_point now) {
  TopParams params;
  for (const auto& [name, value] : call) {
    if (!value.empty()) params.emplace(name, value);
  }
  const TopParams common = {{"method", std::string(method)},
                            {"app_key", credentials.app_key},
                            {"session", credentials.session},
                            {"timestamp", top_timestamp(now)},
                            {"format", "json"},
                            {"v", "2.0"},
                            {"sign_method", sign_method_name(sign_method)}};
  for (const auto& [name, value] : common) {
    if (!value.empty()) params.insert_or_assign(name, value);
  }
  params.erase("sign");
  params.emplace("sign", top_sign(params, credentials.secret, sign_method));
  return params;
}

std::string form_body(const TopParams& params) {
  std::string body;
  for (const auto& [name, value] : params) {
    if (value.empty()) continue;
    if (!body.empty()) body.push_back('&');
    append_encoded(body, name);
    body.push_back('=');
    append_encoded(body, value);
  }
  return body;
}

}  // namespace varnel::market::open_api
