#include <algorithm>
#include <vector>

#include "delivery/delivery_engine.h"
#include "delivery/delivery_log.h"
#include "market/sold_items.h"

namespace varnel::delivery {

void DeliveryEngine::detection_pass() {
  const Timing timing = this->timing();
  bool queued = false;
  {
    std::lock_guard lock(state_.delivery_lock);
    if (state_.detection_enabled) {
      last_detection_ms_ = timers_.now_ms();
      const std::string page = market::query_sold_items(config_.endpoints, timing, &exiting_);
      std::vector<market::SoldOrder> paid;
      int paid_on_page = 0;
      for (market::SoldOrder& sold : market::cut_sold_items(page)) {
        if (sold.status != market::kPaidStatus) continue;
        ++paid_on_page;
        if (queue_.contains(sold.order_number) || retry_list_.contains(sold.order_number)) continue;
        paid.push_back(std::move(sold));
      }
      // A query cut short by the exit says nothing of the session.
      if (!exiting_) note_sold_items_page(market::sold_items_page_recognised(page), paid_on_page);
      // The page lists the newest first; the first to pay is served first when the operator says so.
      const std::optional<DeliverySettings> settings = state_.delivery_settings();
      if (settings && settings->oldest_first) std::ranges::reverse(paid);
      for (const market::SoldOrder& sold : paid) {
        queue_.push_back({sold.position, sold.order_number, sold.item_name, sold.buyer_nick});
        log_(log_line::detected(sold.order_number));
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
