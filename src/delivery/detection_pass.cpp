#include <algorithm>
#include <vector>

#include "delivery/delivery_engine.h"
#include "delivery/delivery_log.h"
#include "delivery/order_check.h"

namespace varnel::delivery {

void DeliveryEngine::detection_pass() {
  const Timing timing = this->timing();
  bool queued = false;
  int next_ms = timing.detection_period_ms;
  {
    std::lock_guard lock(state_.delivery_lock);
    adopt_chosen_channel();
    if (state_.detection_enabled) {
      // A channel that pushes payments is asked for them at every pass, its listing only at the period.
      if (!pushing_ || timers_.now_ms() - last_detection_ms_ >= timing.detection_period_ms)
        queued = queue_listing(timing);
      if (pushing_ && queue_pushed(timing)) queued = true;
      stop_if_channel_says();
    }
    // The next pull as the channel paces it, but the catch-up listing at its period.
    if (pushing_) {
      const long long listing_due = last_detection_ms_ + timing.detection_period_ms - timers_.now_ms();
      next_ms = static_cast<int>(std::clamp<long long>(listing_due, 0, market_->next_pull_ms()));
    }
  }
  if (!state_.detection_enabled) return;
  timers_.arm(TimerId::detection, next_ms);
  if (!queued || !state_.delivery_enabled) return;
  // Back to back, new orders do not wait for the delivery timer; pushed ones wait for no more than pacing.
  if (timing.delivery_period_ms == 0)
    timers_.arm(TimerId::delivery, 0);
  else if (pushing_)
    deliver_soon(timing);
}

bool DeliveryEngine::queue_listing(const Timing& timing) {
  last_detection_ms_ = timers_.now_ms();
  PaidListing listing = market_->paid_orders({timing, exiting_});
  // A query cut short by the exit says nothing of the session.
  if (!exiting_) note_sold_items_page(listing.recognised, static_cast<int>(listing.orders.size()));
  if (listing.recognised) note_listing_cut(listing.cut_after_pages);
  // The listing shows the newest first; the first to pay is served first when the operator says so.
  const std::optional<DeliverySettings> settings = state_.delivery_settings();
  if (settings && settings->oldest_first) std::ranges::reverse(listing.orders);
  bool queued = false;
  for (const PaidOrder& order : listing.orders) queued = queue_paid(order) || queued;
  return queued;
}

bool DeliveryEngine::queue_pushed(const Timing& timing) {
  const CallLimits limits{timing, exiting_};
  bool queued = false;
  for (const PaidOrder& order : market_->pushed_orders(limits)) queued = queue_paid(order) || queued;
  // Queued first: a push is never let go of before its order is in the queue. One delivered already
  // is found in the journal when its turn comes.
  market_->acknowledge_pushed(limits);
  return queued;
}

bool DeliveryEngine::queue_paid(const PaidOrder& order) {
  if (const std::optional<OrderFault> fault = order_fault(order)) {
    // Said once a run: the listing shows the order again at every detection.
    if (refused_orders_.insert(order.order_number + '\n' + order.buyer_nick).second)
      log_(log_line::order_refused(order, *fault));
    return false;
  }
  // Waiting already, or twice in one listing: one row an order.
  if (queue_.contains(order.order_number) || retry_list_.contains(order.order_number)) return false;
  queue_.push_back(
      {order.position, order.order_number, order.item_name, order.buyer_nick, RowStatus::none, 0, order.units});
  log_(log_line::detected(order.order_number));
  return true;
}

void DeliveryEngine::deliver_soon(const Timing& timing) {
  const long long since = timers_.now_ms() - last_worked_ms_;
  timers_.arm(TimerId::delivery,
              static_cast<int>(std::clamp<long long>(timing.delivery_period_ms - since, 0, timing.delivery_period_ms)));
}

}  // namespace varnel::delivery
