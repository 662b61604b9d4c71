#include "delivery/order_check.h"

#include <algorithm>
#include <string_view>

#include "text/encoding.h"

namespace varnel::delivery {
namespace {

bool digits_only(const std::string& text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// A control character, NUL included: the IM client's text ends at a NUL, so the buyer typed would not be the
// buyer checked, and a line break would forge a line of the log. C1 controls and the line and paragraph
// separators count too.
bool has_control(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x20 || c == 0x7F) return true;
    const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
    if (c == 0xC2 && next >= 0x80 && next < 0xA0) return true;
    if (utf8.substr(i, 3) == "\u2028" || utf8.substr(i, 3) == "\u2029") return true;
  }
  return false;
}

size_t characters_of(std::string_view utf8) {
  return static_cast<size_t>(
      std::ranges::count_if(utf8, [](char c) { return (static_cast<unsigned char>(c) >> 6) != 0x2; }));
}

}  // namespace

std::optional<std::string> nick_fault(const std::string& nick) {
  if (nick.empty()) return "旺旺为空";
  if (!text::is_valid_utf8(nick) || has_control(nick)) return "旺旺含控制字符或无效文字";
  if (characters_of(nick) > kMaxNickCharacters) return "旺旺过长";
  return std::nullopt;
}

std::optional<OrderFault> order_fault(const PaidOrder& order) {
  if (!digits_only(order.order_number)) return OrderFault{true, "订单号不是数字"};
  if (order.order_number.size() > kMaxOrderDigits) return OrderFault{true, "订单号过长"};
  if (const std::optional<std::string> why = nick_fault(order.buyer_nick)) return OrderFault{false, "买家" + *why};
  return std::nullopt;
}

}  // namespace varnel::delivery
