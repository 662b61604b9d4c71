#include "alerts/mail_message.h"
#include "text/date_text.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string_view>

namespace varnel::alerts {
namespace {

constexpr std::string_view kSubjectPrefix = "Varnel提醒: ";
// Whole characters of at most this many bytes make one encoded word of at most 75 characters.
constexpr std::size_t kEncodedWordBytes = 45;
constexpr std::size_t kBase64LineLength = 76;

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t left = std::min<std::size_t>(3, bytes.size() - at);
    unsigned group = 0;
    for (std::size_t i = 0; i < 3; ++i)
      group = group << 8 | (i < left ? static_cast<unsigned char>(bytes[at + i]) : 0u);
    for (std::size_t i = 0; i < 4; ++i) out += i <= left ? kDigits[(group >> (18 - 6 * i)) & 0x3F] : '=';
  }
  return out;
}

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first `count` characters of UTF-8 text, "…" added when there were more.
std::string cut_to_characters(std::string_view text, std::size_t count) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (continues_character(text[at])) continue;
    if (characters++ == count) return std::string(text.substr(0, at)) + "…";
  }
  return std::string(text);
}

// Encoded words of whole characters, folded onto lines of their own.
std::string encoded_words(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    std::size_t end = std::min(text.size(), kEncodedWordBytes);
    while (end < text.size() && continues_character(text[end])) --end;
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + base64(text.substr(0, end)) + "?=";
    text.remove_prefix(end);
  }
  return out;
}

std::string folded_base64(std::string_view bytes) {
  const std::string encoded = base64(bytes);
  std::string out;
  for (std::size_t at = 0; at < encoded.size(); at += kBase64LineLength)
    out += encoded.substr(at, kBase64LineLength) + "\r\n";
  return out;
}

// A line break in a header value would start a header of its own.
std::string one_line(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string message_id(const MailEnvelope& envelope, std::chrono::system_clock::time_point now) {
  const std::size_t at = envelope.from.rfind('@');
  const std::string domain = at == std::string::npos ? "varnel" : envelope.from.substr(at + 1);
  std::random_device random;
  char id[64];
  std::snprintf(id, sizeof id, "%lld.%08x%08x", static_cast<long long>(now.time_since_epoch().count()), random(),
                random());
  return "<" + std::string(id) + "@" + domain + ">";
}

}  // namespace

std::string mail_date(std::chrono::system_clock::time_point when) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const std::tm local = text::local_tm(seconds);
  // "2026-12-13T09:05:07+08:00" already holds the offset; only its colon goes.
  const std::string iso = iso_local_time(when);
  const std::string offset = iso.substr(iso.size() - 6, 3) + iso.substr(iso.size() - 2);
  char text[48];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d ", kDays[local.tm_wday], local.tm_mday,
                kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text + offset;
}

std::string mail_message(const Alert& alert, const MailEnvelope& envelope, std::chrono::system_clock::time_point now) {
  std::string to;
  for (const std::string& address : envelope.to) to += (to.empty() ? "" : ", ") + address;
  const std::string subject = cut_to_characters(std::string(kSubjectPrefix) + one_line(alert.text), kSubjectCharacters);
  std::string body = alert.text + "\r\n\r\n事件: " + alert.event + "\r\n";
  if (!alert.shop.empty()) body += "店铺: " + alert.shop + "\r\n";
  body += "时间: " + alert.time + "\r\n";
  return "Date: " + mail_date(now) + "\r\nFrom: " + envelope.from + "\r\nTo: " + to +
         "\r\nSubject: " + encoded_words(subject) + "\r\nMessage-ID: " + message_id(envelope, now) +
         "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: "
         "base64\r\n\r\n" +
         folded_base64(body);
}

}  // namespace varnel::alerts
