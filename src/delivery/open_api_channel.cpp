#include "delivery/open_api_channel.h"

#include <algorithm>
#include <optional>

namespace varnel::delivery {
namespace {

namespace api = market::open_api;

constexpr const char* kWaitingForShipment = "WAIT_SELLER_SEND_GOODS";
// More than a shop of card keys ever sells at once; a larger count is a malformed answer.
constexpr int kMostUnits = 10000;

bool refund_under_way(const api::TopTrade& trade) {
  return std::ranges::any_of(trade.orders, [](const api::TopOrder& order) {
    return !order.refund_status.empty() && order.refund_status != "NO_REFUND";
  });
}

// How many of the trade's one item were bought: the sum over its orders. None for a trade of several items,
// whose keys would come from different stocks, or a count below one.
std::optional<int> units_of(const api::TopTrade& trade) {
  int units = 0;
  for (const api::TopOrder& order : trade.orders) {
    if (order.title != trade.orders.front().title || order.num < 1 || order.num > kMostUnits - units)
      return std::nullopt;
    units += order.num;
  }
  return units;
}

}  // namespace

OpenApiChannel::OpenApiChannel(api::OpenApiConfig config, LogSink log, api::WallClock clock)
    : config_(std::move(config)), log_(std::move(log)), clock_(std::move(clock)) {}

api::OpenApiClient OpenApiChannel::client(const CallLimits& limits) const {
  return api::OpenApiClient(config_, limits.timing, log_, clock_);
}

PaidListing OpenApiChannel::paid_orders(const CallLimits& limits) {
  api::TopOutcome<std::vector<api::TopTrade>> waiting = client(limits).waiting_trades();
  PaidListing listing;
  if (!waiting.ok()) return listing;
  listing.recognised = true;
  // Newest first, as the web listing shows them; the platform's times sort as text.
  std::vector<api::TopTrade>& trades = *waiting.value;
  std::ranges::stable_sort(trades, std::ranges::greater{}, &api::TopTrade::pay_time);
  for (api::TopTrade& trade : trades) {
    if (trade.status != kWaitingForShipment || trade.orders.empty()) continue;
    const std::optional<int> units = units_of(trade);
    if (!units) {
      // Left to the operator, and said once: the listing is read every minute.
      if (refused_.insert(trade.tid).second)
        log_("开放平台--订单:" + trade.tid + "--含多种商品或数量不明,不自动发货,请手工处理!");
      continue;
    }
    listing.orders.push_back({static_cast<int>(listing.orders.size()) + 1, std::move(trade.tid),
                              std::move(trade.orders.front().title), std::move(trade.buyer_nick), *units});
  }
  return listing;
}

OrderState OpenApiChannel::order_state(const std::string& order_number, const CallLimits& limits) {
  const api::TopOutcome<api::TopTrade> trade = client(limits).trade(order_number);
  if (!trade.ok()) return OrderState::unknown;
  return trade.value->status == kWaitingForShipment ? OrderState::waits_for_shipment : OrderState::gone;
}

DeliveryOutcome OpenApiChannel::consign(const std::string& order_number, const CallLimits& limits,
                                        const std::function<bool()>& posting) {
  api::OpenApiClient platform = client(limits);
  // The trade as it stands just before shipping: one closed, shipped or being refunded meanwhile keeps its key.
  const api::TopOutcome<api::TopTrade> trade = platform.trade(order_number);
  if (limits.exiting) return DeliveryOutcome::abandoned;
  if (!trade.ok()) return DeliveryOutcome::consign_failed;
  if (trade.value->status != kWaitingForShipment || refund_under_way(*trade.value)) return DeliveryOutcome::order_gone;
  if (!posting()) return DeliveryOutcome::consign_failed;
  const api::TopOutcome<bool> shipped = platform.dummy_send(order_number);
  if (shipped.ok()) return *shipped.value ? DeliveryOutcome::delivered : DeliveryOutcome::consign_failed;
  // The platform said no: nothing was shipped. Without a readable answer it may have been.
  const api::TopErrorKind kind = shipped.error.kind;
  return kind == api::TopErrorKind::no_answer || kind == api::TopErrorKind::unreadable
             ? DeliveryOutcome::consign_unknown
             : DeliveryOutcome::consign_failed;
}

}  // namespace varnel::delivery
