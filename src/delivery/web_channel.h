#pragma once
// The marketplace through the seller's web pages and the login's cookies: the sold-items page, each order's
// consign page and its form.

#include "delivery/market_channel.h"
#include "market/endpoints.h"

namespace varnel::delivery {

class WebChannel : public MarketChannel {
 public:
  explicit WebChannel(market::Endpoints endpoints) : endpoints_(std::move(endpoints)) {}
  PaidListing paid_orders(const CallLimits& limits) override;
  OrderState order_state(const std::string& order_number, const CallLimits& limits) override;
  DeliveryOutcome consign(const std::string& order_number, const CallLimits& limits,
                          const std::function<bool()>& posting) override;

 private:
  const market::Endpoints endpoints_;
};

}  // namespace varnel::delivery
