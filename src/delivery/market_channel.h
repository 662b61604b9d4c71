#pragma once
// How delivery reaches the marketplace. The seller's web pages are one channel; any other answers in the same
// terms, so that detection, delivery and settlement stay what they are whichever the shop uses.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/timing.h"
#include "delivery/delivery_outcome.h"

namespace varnel::delivery {

struct PaidOrder {
  int position = 0;  // its place in the marketplace's listing, first 1
  std::string order_number;
  std::string item_name;
  std::string buyer_nick;
  int units = 1;  // how many of the item were bought: one card key each
};

struct PaidListing {
  std::vector<PaidOrder> orders;  // the paid orders waiting to be shipped, newest first
  bool recognised = false;        // the answer was the seller's listing (not a login page, an error, nothing)
  int cut_after_pages = 0;        // the marketplace listed more than this many pages, the most read at once; 0: none
};

enum class OrderState {
  waits_for_shipment,
  gone,     // no longer waiting: shipped, or closed (a channel that cannot tell which)
  shipped,  // shipped, and not closed since
  closed,   // closed (the buyer, a refund or the marketplace): it is not to be delivered
  unknown,  // no answer, or one that says neither
};

// The waits of one call, and the flag set at exit: a call that changes nothing on the marketplace is cut short
// by it; a shipment once asked for never is.
struct CallLimits {
  const Timing& timing;
  const std::atomic<bool>& exiting;
};

inline constexpr int kPushPullMs = 1000;

class MarketChannel {
 public:
  virtual ~MarketChannel() = default;
  virtual PaidListing paid_orders(const CallLimits& limits) = 0;
  virtual OrderState order_state(const std::string& order_number, const CallLimits& limits) = 0;
  // Ships the order: delivered once the marketplace confirmed it; order_gone, consign_failed (nothing shipped)
  // or abandoned (exit came first) when it was not; consign_unknown when it was asked for without a whole
  // answer. `posting` is called once the shipment may happen, right before it is asked for; when it
  // returns false nothing is asked (consign_failed).
  virtual DeliveryOutcome consign(const std::string& order_number, const CallLimits& limits,
                                  const std::function<bool()>& posting) = 0;

  // Whether the marketplace pushes each payment; then pushed_orders is asked every next_pull_ms and the
  // listing of paid orders is only the catch-up, at the detection period.
  virtual bool pushes_payments() const { return false; }
  // The wait before the next pull of pushed payments: kPushPullMs after one that brought any.
  virtual int next_pull_ms() const { return kPushPullMs; }
  // The orders whose payments were pushed since the last acknowledgement, in the order they were paid. Until
  // acknowledge_pushed, which follows their queuing, the marketplace keeps them and pushes them again.
  virtual std::vector<PaidOrder> pushed_orders(const CallLimits&) { return {}; }
  virtual void acknowledge_pushed(const CallLimits&) {}
  // What keeps delivery from going on after the calls so far (an authorisation gone, a wrong secret): the
  // reason for the operator, once; none while calls may go on.
  virtual std::optional<std::string> take_stop() { return std::nullopt; }
  // The shop as the marketplace names it on this channel, for alerts; empty where the web login names it.
  virtual std::string shop_name() const { return {}; }
  // The program's key to the marketplace, whose authorisation the seller gives; empty where a login serves.
  virtual std::string app_key() const { return {}; }
};

}  // namespace varnel::delivery
