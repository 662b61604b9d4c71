#include "delivery/open_api_channel.h"

#include "delivery/order_check.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace varnel::delivery {
namespace {

namespace api = market::open_api;

constexpr const char* kWaitingForShipment = "WAIT_SELLER_SEND_GOODS";
// TRADE_CLOSED, and TRADE_CLOSED_BY_TAOBAO for one never paid.
constexpr const char* kClosed = "TRADE_CLOSED";
// Messages taken from the service at one pull; more wait for the next.
constexpr int kMessagesPerPull = 100;
// More than a shop of card keys ever sells at once; a larger count is a malformed answer.
constexpr int kMostUnits = 10000;

bool refund_under_way(const api::TopTrade& trade) {
  return std::ranges::any_of(trade.orders, [](const api::TopOrder& order) {
    return !order.refund_status.empty() && order.refund_status != "NO_REFUND";
  });
}

bool waits_for_shipment(const api::TopTrade& trade) {
  return trade.status == kWaitingForShipment && !trade.orders.empty();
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

// A read held back, limited or unanswered may well work at the next pull; a bad answer will not.
bool worth_reading_again(api::TopErrorKind kind) {
  return kind == api::TopErrorKind::call_limit || kind == api::TopErrorKind::retry_later ||
         kind == api::TopErrorKind::no_answer;
}

}  // namespace

void OpenApiChannel::refuse_once(const std::string& trade, const std::string& why) {
  // Left to the operator, and said once: the listing is read every minute.
  if (refused_.insert(trade + '\n' + why).second) log_("开放平台--" + trade + "--" + why + ",不自动发货,请手工处理!");
}

std::optional<PaidOrder> OpenApiChannel::paid_order(api::TopTrade& trade, int position) {
  const std::optional<int> units = units_of(trade);
  if (!units) {
    refuse_once("订单:" + trade.tid, "含多种商品或数量不明");
    return std::nullopt;
  }
  return PaidOrder{position, std::move(trade.tid), std::move(trade.orders.front().title), std::move(trade.buyer_nick),
                   *units};
}

std::string lasting_refusal(const std::string& sub_code) {
  return "开放平台持续拒绝调用(" + sub_code + "),已暂停自动发货,请核对应用的权限和授权!";
}

OpenApiChannel::OpenApiChannel(api::OpenApiConfig config, LogSink log, api::WallClock clock,
                               std::function<long long()> now_ms, int pull_max_ms)
    : config_(std::move(config)),
      now_ms_(std::move(now_ms)),
      folded_(std::make_shared<FoldedLog>(std::move(log), now_ms_)),
      log_([folded = folded_](const std::string& line) { folded->write(line); }),
      clock_(std::move(clock)),
      pull_max_ms_(std::max(kPushPullMs, pull_max_ms)) {}

template <class T, class Call>
api::TopOutcome<T> OpenApiChannel::ask(const CallLimits& limits, Call call) {
  if (now_ms_() < held_until_ || stop_) return {std::nullopt, {api::TopErrorKind::retry_later, 0, "held back", {}, {}}};
  api::OpenApiClient client(config_, limits.timing, log_, clock_, &limits.exiting);
  api::TopOutcome<T> outcome = call(client);
  learn(outcome.ok() ? nullptr : &outcome.error);
  return outcome;
}

void OpenApiChannel::learn(const api::TopError* error) {
  if (!error) {
    hold_ = std::chrono::milliseconds{0};
    refusal_.clear();
    return;
  }
  switch (error->kind) {
    case api::TopErrorKind::call_limit:
    case api::TopErrorKind::retry_later:
      hold_ = std::min(kLongestHold, hold_.count() == 0 ? kFirstHold : hold_ * 2);
      held_until_ = now_ms_() + hold_.count();
      break;
    case api::TopErrorKind::refused:
      if (error->sub_code.starts_with("isv.")) note_refusal(error->sub_code);
      break;
    case api::TopErrorKind::auth_expired:
      stop_ = kAuthorisationLost;
      break;
    case api::TopErrorKind::bad_signature:
      stop_ = "开放平台拒绝了签名,请核对App Key " + config_.credentials.app_key + " 的App Secret!";
      break;
    default:
      break;
  }
}

void OpenApiChannel::note_refusal(const std::string& sub_code) {
  const long long now = now_ms_();
  if (sub_code != refusal_) {
    refusal_ = sub_code;
    refused_since_ = now;
  } else if (now - refused_since_ >= kLastingRefusalMs) {
    stop_ = lasting_refusal(sub_code);
  }
}

std::string OpenApiChannel::shop_name() const {
  return seller_nick_.empty() ? "App Key " + config_.credentials.app_key : seller_nick_;
}

std::optional<std::string> OpenApiChannel::take_stop() {
  std::optional<std::string> stop = std::move(stop_);
  stop_.reset();
  return stop;
}

PaidListing OpenApiChannel::paid_orders(const CallLimits& limits) {
  api::TopOutcome<api::TradesPage> waiting =
      ask<api::TradesPage>(limits, [](api::OpenApiClient& c) { return c.waiting_trades(); });
  PaidListing listing;
  if (!waiting.ok()) return listing;
  listing.recognised = true;
  if (waiting.value->has_next) listing.cut_after_pages = api::OpenApiClient::kMaxPages;
  for (const api::SkippedTrade& skipped : waiting.value->skipped)
    refuse_once(skipped.tid.empty() ? "第" + std::to_string(skipped.position) + "笔交易" : "订单:" + skipped.tid,
                "无法读取(" + skipped.why + ")");
  // Newest first, as the web listing shows them; the platform's times sort as text.
  std::vector<api::TopTrade>& trades = waiting.value->trades;
  std::ranges::stable_sort(trades, std::ranges::greater{}, &api::TopTrade::pay_time);
  for (api::TopTrade& trade : trades) {
    if (!waits_for_shipment(trade)) continue;
    if (std::optional<PaidOrder> order = paid_order(trade, static_cast<int>(listing.orders.size()) + 1))
      listing.orders.push_back(std::move(*order));
  }
  return listing;
}

std::optional<PaidOrder> OpenApiChannel::pushed_trade(const std::string& tid, const CallLimits& limits,
                                                      std::optional<api::TopErrorKind>& unread) {
  api::TopOutcome<api::TopTrade> trade = read_trade(tid, limits);
  if (!trade.ok()) unread = trade.error.kind;
  // Paid and then refunded or closed before it was seen: nothing to deliver.
  if (!trade.ok() || !waits_for_shipment(*trade.value) || refund_under_way(*trade.value)) return std::nullopt;
  return paid_order(*trade.value, 0);
}

std::vector<PaidOrder> OpenApiChannel::pushed_orders(const CallLimits& limits) {
  // Until a message comes, each pull waits twice as long as the last, up to the ceiling: the day's allowance of
  // calls is spent on payments, not on asking for them.
  pull_ms_ = quiet_ms_;
  quiet_ms_ = std::min(quiet_ms_ * 2, pull_max_ms_);
  if (!permitted_) {
    const api::TopOutcome<bool> permit = ask<bool>(limits, [](api::OpenApiClient& c) { return c.permit_messages(); });
    permitted_ = permit.ok() && *permit.value;
    if (!permitted_) return {};
  }
  api::TopOutcome<std::vector<api::TopMessage>> messages = ask<std::vector<api::TopMessage>>(
      limits, [](api::OpenApiClient& c) { return c.consume_messages(kMessagesPerPull); });
  if (!messages.ok()) return {};
  if (!messages.value->empty()) pull_ms_ = quiet_ms_ = kPushPullMs;
  // The trades that could not be read at an earlier pull (a call limit, say) are read again now that calls
  // go through, rather than when the platform hands their messages out again.
  std::vector<api::TopMessage> to_read = std::exchange(unread_, {});
  for (api::TopMessage& message : *messages.value) {
    if (std::ranges::none_of(to_read, [&](const api::TopMessage& m) { return m.id == message.id; }))
      to_read.push_back(std::move(message));
  }
  std::vector<std::pair<std::string, PaidOrder>> paid;  // with the payment's time
  for (api::TopMessage& message : to_read) {
    if (!nick_fault(message.user_nick)) seller_nick_ = message.user_nick;
    std::optional<api::TopErrorKind> unread;
    if (limits.exiting) unread = api::TopErrorKind::no_answer;
    std::optional<PaidOrder> order;
    if (!unread && !message.tid.empty()) order = pushed_trade(message.tid, limits, unread);
    // It can never be looked up; the catch-up listing still shows the trade if it waits.
    if (!message.unreadable_tid.empty()) refuse_once("订单:" + message.unreadable_tid, "推送的交易号无法读取");
    if (order) paid.emplace_back(message.pub_time, std::move(*order));
    if (!unread)
      unacknowledged_.push_back(std::move(message.id));
    else if (worth_reading_again(*unread))
      unread_.push_back(std::move(message));
    // Any other message not acknowledged comes again when the platform hands it out again.
  }
  std::ranges::stable_sort(paid, {}, &std::pair<std::string, PaidOrder>::first);
  std::vector<PaidOrder> orders;
  for (auto& [paid_at, order] : paid) orders.push_back(std::move(order));
  return orders;
}

void OpenApiChannel::acknowledge_pushed(const CallLimits& limits) {
  if (unacknowledged_.empty()) return;
  const api::TopOutcome<bool> confirmed =
      ask<bool>(limits, [&](api::OpenApiClient& c) { return c.confirm_messages(unacknowledged_); });
  // Not confirmed: they come again, and the queue or the journal keeps each order from being delivered twice.
  if (confirmed.ok()) unacknowledged_.clear();
}

api::TopOutcome<api::TopTrade> OpenApiChannel::read_trade(const std::string& tid, const CallLimits& limits) {
  api::TopOutcome<api::TopTrade> trade =
      ask<api::TopTrade>(limits, [&](api::OpenApiClient& c) { return c.trade(tid); });
  // Another trade in answer to this one would ship, or settle, the wrong order.
  if (trade.ok() && trade.value->tid != tid)
    return {std::nullopt, {api::TopErrorKind::unreadable, 0, "the answer names another trade", {}, {}}};
  return trade;
}

OrderState OpenApiChannel::order_state(const std::string& order_number, const CallLimits& limits) {
  const api::TopOutcome<api::TopTrade> trade = read_trade(order_number, limits);
  if (!trade.ok()) return OrderState::unknown;
  const std::string& status = trade.value->status;
  if (status == kWaitingForShipment) return OrderState::waits_for_shipment;
  return status.starts_with(kClosed) ? OrderState::closed : OrderState::shipped;
}

DeliveryOutcome OpenApiChannel::consign(const std::string& order_number, const CallLimits& limits,
                                        const std::function<bool()>& posting) {
  // The trade as it stands just before shipping: one closed, shipped or being refunded meanwhile keeps its key.
  const api::TopOutcome<api::TopTrade> trade = read_trade(order_number, limits);
  if (limits.exiting) return DeliveryOutcome::abandoned;
  if (!trade.ok()) return DeliveryOutcome::consign_failed;
  if (trade.value->status != kWaitingForShipment || refund_under_way(*trade.value)) return DeliveryOutcome::order_gone;
  if (!posting()) return DeliveryOutcome::consign_failed;
  const api::TopOutcome<bool> shipped =
      ask<bool>(limits, [&](api::OpenApiClient& c) { return c.dummy_send(order_number); });
  if (shipped.ok()) return *shipped.value ? DeliveryOutcome::delivered : DeliveryOutcome::consign_failed;
  // The platform said no: nothing was shipped. Without a readable answer it may have been.
  const api::TopErrorKind kind = shipped.error.kind;
  return kind == api::TopErrorKind::no_answer || kind == api::TopErrorKind::unreadable
             ? DeliveryOutcome::consign_unknown
             : DeliveryOutcome::consign_failed;
}

}  // namespace varnel::delivery
