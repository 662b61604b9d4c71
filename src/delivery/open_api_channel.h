#pragma once
// The marketplace through its open platform: signed calls with the seller's authorisation, the orders'
// status and refund state as data. One trade is one order of the delivery, of one item bought one or more
// times: a key per unit. A trade of several different items is not delivered automatically.

#include <set>
#include <string>

#include "delivery/market_channel.h"
#include "market/open_api/open_api_client.h"

namespace varnel::delivery {

class OpenApiChannel : public MarketChannel {
 public:
  OpenApiChannel(market::open_api::OpenApiConfig config, LogSink log, market::open_api::WallClock clock);
  PaidListing paid_orders(const CallLimits& limits) override;
  OrderState order_state(const std::string& order_number, const CallLimits& limits) override;
  DeliveryOutcome consign(const std::string& order_number, const CallLimits& limits,
                          const std::function<bool()>& posting) override;

 private:
  market::open_api::OpenApiClient client(const CallLimits& limits) const;

  const market::open_api::OpenApiConfig config_;
  const LogSink log_;
  const market::open_api::WallClock clock_;
  std::set<std::string> refused_;  // trades of several items, logged once
};

}  // namespace varnel::delivery
