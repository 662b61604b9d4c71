#include <algorithm>
#include <vector>

#include "delivery/delivery_engine.h"
#include "delivery/delivery_log.h"

namespace varnel::delivery {

void DeliveryEngine::detection_pass() {
  const Timing timing = this->timing();
  bool queued = false;
  {
    std::lock_guard lock(state_.delivery_lock);
    if (state_.detection_enabled) {
      last_detection_ms_ = timers_.now_ms();
      PaidListing listing = market_->paid_orders({timing, exiting_});
      std::vector<PaidOrder> paid;
      for (PaidOrder& order : listing.orders) {
        if (queue_.contains(order.order_number) || retry_list_.contains(order.order_number)) continue;
        paid.push_back(std::move(order));
      }
      // A query cut short by the exit says nothing of the session.
      if (!exiting_) note_sold_items_page(listing.recognised, static_cast<int>(listing.orders.size()));
      // The listing shows the newest first; the first to pay is served first when the operator says so.
      const std::optional<DeliverySettings> settings = state_.delivery_settings();
      if (settings && settings->oldest_first) std::ranges::reverse(paid);
      for (const PaidOrder& order : paid) {
        queue_.push_back(
            {order.position, order.order_number, order.item_name, order.buyer_nick, RowStatus::none, 0, order.units});
        log_(log_line::detected(order.order_number));
      }
      queued = !paid.empty();
    }
  }
  if (!state_.detection_enabled) return;
  timers_.arm(TimerId::detection, timing.detection_period_ms);
  // Back to back, new orders do not wait for the delivery timer.
  if (queued && timing.delivery_period_ms == 0 && state_.delivery_enabled) timers_.arm(TimerId::delivery, 0);
}

}  // namespace varnel::delivery
