// What the passes tell the shop's health: the sold-items page lost and found again, stock running low and
// refilled, messages left to the operator, the IM client gone.

#include <algorithm>

#include "delivery/delivery_engine.h"
#include "delivery/delivery_log.h"
#include "delivery/key_message.h"

namespace varnel::delivery {

void DeliveryEngine::note_sold_items_page(bool recognised, int paid) {
  {
    std::lock_guard lock(detection_mutex_);
    last_detection_ = DetectionSummary{config_.clock(), recognised, paid};
    shop_name_ = market_->shop_name();
  }
  // On the open platform the session is the seller's authorisation of the app key: the state names the key.
  const std::string app_key = market_->app_key();
  if (recognised) {
    unrecognised_pages_ = 0;
    health_.end(HealthState::session_lost, app_key, log_line::session_back());
    return;
  }
  if (++unrecognised_pages_ >= kUnrecognisedPagesBeforeAlert)
    health_.begin(HealthState::session_lost, app_key,
                  app_key.empty() ? log_line::session_lost(unrecognised_pages_)
                                  : log_line::authorisation_lost(unrecognised_pages_, app_key));
}

std::string DeliveryEngine::shop_name() const {
  std::lock_guard lock(detection_mutex_);
  return shop_name_;
}

void DeliveryEngine::note_listing_cut(int cut_after_pages) {
  if (cut_after_pages > 0)
    health_.begin(HealthState::listing_cut, {}, log_line::listing_cut(cut_after_pages));
  else
    health_.end(HealthState::listing_cut, {}, log_line::listing_whole());
}

std::optional<DetectionSummary> DeliveryEngine::last_detection() const {
  std::lock_guard lock(detection_mutex_);
  return last_detection_;
}

namespace {

// The most units an order of the item on the retry list waits for; 0 when none waits for stock.
int units_waiting_for_stock(const OrderList& retry_list, const std::string& item_name) {
  int most = 0;
  for (const OrderRow& row : retry_list.rows())
    if (row.item_name == item_name && row.status == RowStatus::no_stock) most = std::max(most, row.units);
  return most;
}

}  // namespace

void DeliveryEngine::note_delivered(const std::string& order_number, const std::string& item_name) {
  std::function<void(const std::string&)> on_delivered;
  {
    std::lock_guard lock(on_paused_mutex_);
    on_delivered = on_delivered_;
  }
  if (on_delivered) on_delivered(order_number);
  const int threshold = low_stock_threshold_;
  if (threshold <= 0 || health_.is_open(HealthState::low_stock, item_name)) return;
  const StoreResult<int> unused = store_.unused_keys(item_name);
  if (unused && *unused < threshold)
    health_.begin(HealthState::low_stock, item_name, log_line::low_stock(item_name, *unused, threshold));
}

void DeliveryEngine::note_out_of_stock(const OrderRow& order) {
  if (low_stock_threshold_ <= 0) return;
  health_.begin(HealthState::low_stock, order.item_name,
                log_line::out_of_stock(order.item_name, order.order_number, order.units));
}

void DeliveryEngine::recheck_low_stock() {
  const int threshold = low_stock_threshold_;
  for (const std::string& item : health_.open_subjects(HealthState::low_stock)) {
    const StoreResult<int> unused = store_.unused_keys(item);
    // Keys below an order's units do not end it: that order still cannot be delivered.
    if (unused && (threshold <= 0 || *unused >= std::max(threshold, units_waiting_for_stock(retry_list_, item))))
      health_.end(HealthState::low_stock, item, log_line::stock_refilled(item, *unused));
  }
}

void DeliveryEngine::note_messages_for_operator(const std::vector<OrderRow>& for_operator) {
  auto listed = [&](const std::string& order_number) {
    return std::ranges::any_of(for_operator, [&](const OrderRow& row) { return row.order_number == order_number; });
  };
  for (const std::string& order : health_.open_subjects(HealthState::message_owed))
    if (!listed(order)) health_.end(HealthState::message_owed, order, log_line::message_no_longer_owed(order));
  for (const OrderRow& row : for_operator)
    health_.begin(HealthState::message_owed, row.order_number,
                  log_line::message_owed(row.order_number, row.buyer_nick));
}

void DeliveryEngine::note_im_gone() {
  health_.begin(HealthState::im_closed, {}, log_line::im_gone());
  // Paused, but the worse state says so already.
  pause_after_fault({});
}

bool DeliveryEngine::im_gone_while_idle(PassMode mode) {
  if (im_windows_alive(ws_, im())) return false;
  log_(log_line::im_closed(mode));
  note_im_gone();
  return true;
}

}  // namespace varnel::delivery
