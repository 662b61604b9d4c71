#pragma once
// The delivery queue, the retry list and the home blacklist records: thread-safe lists of orders owned by
// the engine. The home page's list views show them and are refreshed on the window thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace varnel::delivery {

// Why an order waits in the retry list (or for its message).
enum class RowStatus {
  none,
  no_stock,
  verification_required,
  consign_failed,
  message_owed,
  delivering,
  chat_unconfirmed,  // the chat window did not name the buyer, try after try
};
// 状态 as the home page shows it; empty for none.
const char* status_text(RowStatus status);

struct OrderRow {
  int sequence = 0;                    // 序列
  std::string order_number;            // 订单号, the key of the row
  std::string item_name;               // 商品名称
  std::string buyer_nick;              // 买家旺旺
  RowStatus status = RowStatus::none;  // 状态 (retry list: the reason of the last failure)
  int attempts = 0;                    // 次数 (retry list)
  int units = 1;                       // how many the buyer bought: one card key each
  friend bool operator==(const OrderRow&, const OrderRow&) = default;
};

class OrderList {
 public:
  std::vector<OrderRow> rows() const;
  size_t size() const;
  std::optional<OrderRow> front() const;
  bool contains(const std::string& order_number) const;
  void push_back(OrderRow row);
  bool pop_front();
  // Removes the row of that order, wherever it stands.
  bool remove(const std::string& order_number);
  // Sets the status of that order's row; false when it is not there.
  bool set_status(const std::string& order_number, RowStatus status);
  // Replaces every row; a change only when they differ.
  void assign(std::vector<OrderRow> rows);
  // Called after every change, on the thread that made it (the app queues a refresh of its view).
  void set_on_change(std::function<void()> on_change);

 private:
  void changed();

  mutable std::mutex mutex_;
  std::deque<OrderRow> rows_;
  std::function<void()> on_change_;
};

}  // namespace varnel::delivery
