#pragma once
// The marketplace through its open platform: signed calls with the seller's authorisation, the orders'
// status and refund state as data, and each payment pushed through the platform's message service. One trade
// is one order of the delivery, of one item bought one or more times: a key per unit. A trade of several
// different items is not delivered automatically.
//
// A call limit or a fault of the platform's own holds every call back for a while, longer each time in a
// row; an authorisation gone or a wrong secret stops delivery (take_stop).

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "delivery/market_channel.h"
#include "market/open_api/open_api_client.h"

namespace varnel::delivery {

inline constexpr const char* kAuthorisationLost = "淘宝授权已失效,请重新授权!";
// The first hold after a call limit or a platform fault, doubled for each in a row up to the last.
inline constexpr std::chrono::milliseconds kFirstHold{2000};
inline constexpr std::chrono::milliseconds kLongestHold{60000};

class OpenApiChannel : public MarketChannel {
 public:
  OpenApiChannel(market::open_api::OpenApiConfig config, LogSink log, market::open_api::WallClock clock);
  PaidListing paid_orders(const CallLimits& limits) override;
  OrderState order_state(const std::string& order_number, const CallLimits& limits) override;
  DeliveryOutcome consign(const std::string& order_number, const CallLimits& limits,
                          const std::function<bool()>& posting) override;
  bool pushes_payments() const override { return true; }
  std::vector<PaidOrder> pushed_orders(const CallLimits& limits) override;
  void acknowledge_pushed(const CallLimits& limits) override;
  std::optional<std::string> take_stop() override;

 private:
  // Runs the call unless calls are held back, and learns from its outcome what the next calls may do.
  template <class T, class Call>
  market::open_api::TopOutcome<T> ask(const CallLimits& limits, Call call);
  void learn(const market::open_api::TopError* error);
  // The trade of that tid; an answer about another trade is unreadable.
  market::open_api::TopOutcome<market::open_api::TopTrade> read_trade(const std::string& tid, const CallLimits& limits);
  // Tells the operator once that `trade` is left to them, and why.
  void refuse_once(const std::string& trade, const std::string& why);
  // The trade as an order of the delivery; none for a trade of several items or an unclear count, which is
  // left to the operator and logged once.
  std::optional<PaidOrder> paid_order(market::open_api::TopTrade& trade, int position);
  // The pushed trade when it still waits to be shipped; none when it does not, or cannot be read (then its
  // message is not acknowledged, and comes again).
  std::optional<PaidOrder> pushed_trade(const std::string& tid, const CallLimits& limits, bool& readable);

  const market::open_api::OpenApiConfig config_;
  const LogSink log_;
  const market::open_api::WallClock clock_;
  bool permitted_ = false;  // the seller's messages are permitted to this app
  std::vector<std::string> unacknowledged_;
  std::chrono::steady_clock::time_point held_until_{};
  std::chrono::milliseconds hold_{0};
  std::optional<std::string> stop_;
  std::set<std::string> refused_;  // trades left to the operator, with why: logged once
};

}  // namespace varnel::delivery
