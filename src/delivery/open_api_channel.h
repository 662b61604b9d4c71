#pragma once
// The marketplace through its open platform: signed calls with the seller's authorisation, the orders'
// status and refund state as data, and each payment pushed through the platform's message service. One trade
// is one order of the delivery, of one item bought one or more times: a key per unit. A trade of several
// different items is not delivered automatically.
//
// A call limit or a fault of the platform's own holds every call back for a while, longer each time in a
// row; an authorisation gone, a wrong secret or a refusal that lasts stops delivery (take_stop). A call that
// succeeds writes no line; the same line again within a minute is folded into one with a count.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "delivery/folded_log.h"
#include "delivery/market_channel.h"
#include "market/open_api/open_api_client.h"

namespace varnel::delivery {

inline constexpr const char* kAuthorisationLost = "淘宝授权已失效,请重新授权!";
// The first hold after a call limit or a platform fault, doubled for each in a row up to the last.
inline constexpr std::chrono::milliseconds kFirstHold{2000};
inline constexpr std::chrono::milliseconds kLongestHold{60000};
// The same isv.* refusal of every call for this long stops delivery.
inline constexpr long long kLastingRefusalMs = 60000;

// "开放平台持续拒绝调用(<sub code>),已暂停自动发货,请核对应用的权限和授权!"
std::string lasting_refusal(const std::string& sub_code);

class OpenApiChannel : public MarketChannel {
 public:
  // `now_ms`: a steady clock for the holds and the minutes of the log.
  // `pull_max_ms`: the longest wait between pulls of the payment messages while none come.
  OpenApiChannel(market::open_api::OpenApiConfig config, LogSink log, market::open_api::WallClock clock,
                 std::function<long long()> now_ms, int pull_max_ms);
  PaidListing paid_orders(const CallLimits& limits) override;
  OrderState order_state(const std::string& order_number, const CallLimits& limits) override;
  DeliveryOutcome consign(const std::string& order_number, const CallLimits& limits,
                          const std::function<bool()>& posting) override;
  bool pushes_payments() const override { return true; }
  int next_pull_ms() const override { return pull_ms_; }
  std::vector<PaidOrder> pushed_orders(const CallLimits& limits) override;
  void acknowledge_pushed(const CallLimits& limits) override;
  std::optional<std::string> take_stop() override;
  // The seller nick the platform's messages give, or the app key until one came.
  std::string shop_name() const override;
  std::string app_key() const override { return config_.credentials.app_key; }

 private:
  // Runs the call unless calls are held back, and learns from its outcome what the next calls may do.
  template <class T, class Call>
  market::open_api::TopOutcome<T> ask(const CallLimits& limits, Call call);
  void learn(const market::open_api::TopError* error);
  // An isv.* refusal: one that has lasted stops delivery.
  void note_refusal(const std::string& sub_code);
  // The trade of that tid; an answer about another trade is unreadable.
  market::open_api::TopOutcome<market::open_api::TopTrade> read_trade(const std::string& tid, const CallLimits& limits);
  // Tells the operator once that `trade` is left to them, and why.
  void refuse_once(const std::string& trade, const std::string& why);
  // The trade as an order of the delivery; none for a trade of several items or an unclear count, which is
  // left to the operator and logged once.
  std::optional<PaidOrder> paid_order(market::open_api::TopTrade& trade, int position);
  // The pushed trade when it still waits to be shipped; none when it does not, or cannot be read (`unread` then
  // says why, and its message is not acknowledged).
  std::optional<PaidOrder> pushed_trade(const std::string& tid, const CallLimits& limits,
                                        std::optional<market::open_api::TopErrorKind>& unread);

  const market::open_api::OpenApiConfig config_;
  const std::function<long long()> now_ms_;
  const std::shared_ptr<FoldedLog> folded_;
  const LogSink log_;  // through folded_
  const market::open_api::WallClock clock_;
  const int pull_max_ms_;
  int pull_ms_ = kPushPullMs;   // before the next pull
  int quiet_ms_ = kPushPullMs;  // before the one after, if this one finds nothing
  bool permitted_ = false;      // the seller's messages are permitted to this app
  std::vector<std::string> unacknowledged_;
  std::vector<market::open_api::TopMessage> unread_;  // pushed, but their trades could not be read yet
  long long held_until_ = 0;                          // on now_ms_
  std::chrono::milliseconds hold_{0};
  std::string refusal_;  // the isv.* sub-code of the refusals in a row, since refused_since_
  long long refused_since_ = 0;
  std::optional<std::string> stop_;
  std::string seller_nick_;        // as the platform's messages name the seller, checked
  std::set<std::string> refused_;  // trades left to the operator, with why: logged once
};

}  // namespace varnel::delivery
