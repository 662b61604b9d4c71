#pragma once
// The marketplace's word on an order, checked before the order is queued: the number names exactly one order
// and the nick is one the IM client can be given, so that a malformed answer can neither ship another
// buyer's order nor put a key into another buyer's chat.

#include <optional>
#include <string>

#include "delivery/market_channel.h"

namespace varnel::delivery {

inline constexpr size_t kMaxOrderDigits = 20;
// The marketplace's nicks are at most 25 characters; a sub-account's joins two names with a colon. 64 keeps
// every real nick and stops a text that would fill the IM client's field or the log.
inline constexpr size_t kMaxNickCharacters = 64;

struct OrderFault {
  bool in_number = false;  // the order number itself cannot be trusted, so it cannot name the order
  std::string why;         // "买家旺旺为空", ...
};

// Why a nick (of a buyer, of the seller) cannot be used: "旺旺为空", ...; none when it can.
std::optional<std::string> nick_fault(const std::string& nick);

// Why the order cannot be delivered automatically; none when it can.
std::optional<OrderFault> order_fault(const PaidOrder& order);

}  // namespace varnel::delivery
