#include "delivery/order_list.h"

#include <algorithm>

namespace varnel::delivery {

const char* status_text(RowStatus status) {
  switch (status) {
    case RowStatus::none:
      return "";
    case RowStatus::no_stock:
      return "卡密不足";
    case RowStatus::verification_required:
      return "对方有验证";
    case RowStatus::consign_failed:
      return "发货失败";
    case RowStatus::message_owed:
      return "卡密消息待发";
    case RowStatus::delivering:
      return "正在发货";
    case RowStatus::chat_unconfirmed:
      return "聊天窗口未确认";
  }
  return "";
}

std::vector<OrderRow> OrderList::rows() const {
  std::lock_guard lock(mutex_);
  return {rows_.begin(), rows_.end()};
}

size_t OrderList::size() const {
  std::lock_guard lock(mutex_);
  return rows_.size();
}

std::optional<OrderRow> OrderList::front() const {
  std::lock_guard lock(mutex_);
  if (rows_.empty()) return std::nullopt;
  return rows_.front();
}

bool OrderList::contains(const std::string& order_number) const {
  std::lock_guard lock(mutex_);
  for (const OrderRow& row : rows_) {
    if (row.order_number == order_number) return true;
  }
  return false;
}

void OrderList::push_back(OrderRow row) {
  {
    std::lock_guard lock(mutex_);
    rows_.push_back(std::move(row));
  }
  changed();
}

bool OrderList::pop_front() {
  {
    std::lock_guard lock(mutex_);
    if (rows_.empty()) return false;
    rows_.pop_front();
  }
  changed();
  return true;
}

bool OrderList::remove(const std::string& order_number) {
  {
    std::lock_guard lock(mutex_);
    const auto it =
        std::find_if(rows_.begin(), rows_.end(), [&](const OrderRow& row) { return row.order_number == order_number; });
    if (it == rows_.end()) return false;
    rows_.erase(it);
  }
  changed();
  return true;
}

bool OrderList::set_status(const std::string& order_number, RowStatus status) {
  {
    std::lock_guard lock(mutex_);
    const auto it =
        std::find_if(rows_.begin(), rows_.end(), [&](const OrderRow& row) { return row.order_number == order_number; });
    if (it == rows_.end() || it->status == status) return it != rows_.end();
    it->status = status;
  }
  changed();
  return true;
}

void OrderList::assign(std::vector<OrderRow> rows) {
  {
    std::lock_guard lock(mutex_);
    if (std::equal(rows_.begin(), rows_.end(), rows.begin(), rows.end())) return;
    rows_.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  }
  changed();
}

void OrderList::set_on_change(std::function<void()> on_change) {
  std::lock_guard lock(mutex_);
  on_change_ = std::move(on_change);
}

void OrderList::changed() {
  std::function<void()> on_change;
  {
    std::lock_guard lock(mutex_);
    on_change = on_change_;
  }
  // Outside the lock: the listener may read the rows at once.
  if (on_change) on_change();
}

}  // namespace varnel::delivery
