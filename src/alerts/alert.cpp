#include "alerts/alert.h"
#include "text/date_text.h"

#include <cstdio>
#include <ctime>
#include <string_view>

namespace varnel::alerts {
namespace {

// The inside of a JSON string: quotes and backslashes escaped, control characters as \u00XX, everything else
// (UTF-8 included) as it is.
std::string json_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", u);
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string chat_text(const Alert& alert) {
  std::string text = "【Varnel】";
  if (!alert.shop.empty()) text += alert.shop + " ";
  return text + alert.text + " (" + alert.time + ")";
}

std::string webhook_body(WebhookFormat format, const Alert& alert) {
  switch (format) {
    case WebhookFormat::dingtalk:
      return R"({"msgtype":"text","text":{"content":")" + json_escaped(chat_text(alert)) + R"("}})";
    case WebhookFormat::feishu:
      return R"({"msg_type":"text","content":{"text":")" + json_escaped(chat_text(alert)) + R"("}})";
    case WebhookFormat::json:
      break;
  }
  return R"({"event": ")" + json_escaped(alert.event) + R"(", "text": ")" + json_escaped(alert.text) +
         R"(", "time": ")" + json_escaped(alert.time) + R"(", "shop": ")" + json_escaped(alert.shop) + R"("})";
}

std::string iso_local_time(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const std::tm local = text::local_tm(seconds);
  // The local clock read as if it were UTC, less the instant itself, is the offset; tm_gmtoff would say it too,
  // but the Windows C library lacks it.
  const std::chrono::sys_days day{std::chrono::year(local.tm_year + 1900) / (local.tm_mon + 1) / local.tm_mday};
  const auto local_as_utc = std::chrono::sys_seconds(day) + std::chrono::hours(local.tm_hour) +
                            std::chrono::minutes(local.tm_min) + std::chrono::seconds(local.tm_sec);
  const long offset_minutes =
      static_cast<long>(std::chrono::duration_cast<std::chrono::minutes>(
                            local_as_utc - std::chrono::sys_seconds(std::chrono::seconds(seconds)))
                            .count());
  const long away = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset_minutes < 0 ? '-' : '+', away / 60,
                away % 60);
  return text;
}

}  // namespace varnel::alerts
