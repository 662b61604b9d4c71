#pragma once
// The seller's shop behind the simulated open platform: trades with their orders, shipping, refunds and
// the message queue of the trade payment topic. Answers the calls of a request that the gateway has
// already checked. Thread-safe.

#include "sandbox/market/sandbox_shop.h"
#include "sandbox/open_api/gateway_check.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace varnel::sandbox::open_api {

using SimClock = std::function<std::chrono::system_clock::time_point()>;

struct SimOrder {
  std::string oid;
  std::string title;
  int num = 1;
  std::string refund_status = "NO_REFUND";
};

struct SimTrade {
  std::string tid;
  std::string status = "WAIT_SELLER_SEND_GOODS";
  std::string buyer_nick;
  std::chrono::system_clock::time_point paid;
  std::optional<std::chrono::system_clock::time_point> shipped;
  std::vector<SimOrder> orders;
};

struct SimItem {
  std::string title;
  int num = 1;
};

class SimTopShop {
 public:
  // Trades are numbered from `first_tid` on.
  SimTopShop(std::string seller_nick, std::chrono::milliseconds redelivery_delay, SimClock clock,
             std::int64_t first_tid);

  // A buyer pays: a new trade waiting to be shipped, its message queued when messages are permitted.
  std::string pay(const std::string& buyer_nick, const std::vector<SimItem>& items);
  // Sets the refund state of one order (by its place in the trade); when every order's refund
  // succeeded the trade closes. False for an unknown trade or order.
  bool refund(const std::string& tid, size_t order, const std::string& refund_status);
  std::optional<SimTrade> trade(const std::string& tid) const;
  // The tids in the order they were shipped.
  std::vector<std::string> shipped() const;
  size_t queued_messages() const;
  // How fast the paid trades were shipped, on the simulator's clock.
  ShippingReport shipping_report() const;
  // Every page of the listing says there is another.
  void set_endless_listing(bool endless);

  // The answer to a checked call, or an error answer for a call it does not know or a bad parameter.
  std::string answer(const CallParams& params);

 private:
  std::string trades_sold_get(const CallParams& params) const;
  std::string fullinfo_get(const CallParams& params) const;
  std::string dummy_send(const CallParams& params);
  std::string permit();
  std::string consume(const CallParams& params);
  std::string confirm(const CallParams& params);
  SimTrade* find(const std::string& tid);

  struct Message {
    std::int64_t id;
    std::string content;
    std::chrono::system_clock::time_point published;
    std::chrono::system_clock::time_point due;
  };

  const std::string seller_nick_;
  const std::chrono::milliseconds redelivery_delay_;
  const SimClock clock_;
  mutable std::mutex mutex_;
  std::vector<SimTrade> trades_;
  std::vector<std::string> shipped_;
  std::vector<Message> messages_;
  bool permitted_ = false;
  bool endless_listing_ = false;
  std::int64_t next_tid_;
  std::int64_t next_message_id_ = 9000000000000000001;
};

}  // namespace varnel::sandbox::open_api
