#include "delivery/deliver_order.h"
#include "delivery/delivery_engine.h"
#include "delivery/delivery_log.h"

#include <algorithm>

namespace varnel::delivery {
namespace {

// The count a failed order is filed with: its first failure from the queue, one more from the retry list.
int next_attempt(PassMode mode, const OrderRow& order) { return mode == PassMode::queue ? 1 : order.attempts + 1; }

}  // namespace

void DeliveryEngine::delivery_pass(PassMode mode) {
  const Timing timing = this->timing();
  bool worked = false;
  bool queue_emptied = false;
  const long long started = timers_.now_ms();
  {
    std::lock_guard lock(state_.delivery_lock);
    adopt_chosen_channel();
    if (state_.delivery_enabled && im_ready() && !im_gone_while_idle(mode)) {
      pass_timing_ = timing;
      recheck_low_stock();
      const std::optional<OrderRow> head = queue_.front();
      worked = settle_open_deliveries();
      if (send_owed_messages() && !worked) {
        if (mode == PassMode::queue)
          work_queue_head();
        else
          work_retry_head();
      }
      // Worked: delivered, filed or dropped; an order still waiting at the head was not.
      const std::optional<OrderRow> now = queue_.front();
      worked = worked || (head && (!now || now->order_number != head->order_number));
      queue_emptied = head && !now;
      if (worked) last_worked_ms_ = started;
      stop_if_channel_says();
    }
  }
  // Both modes keep the cadence of the queue going.
  if (state_.delivery_enabled) arm_next_delivery(timing, worked, queue_emptied);
}

void DeliveryEngine::arm_next_delivery(const Timing& timing, bool worked, bool queue_emptied) {
  if (timing.delivery_period_ms > 0) {
    timers_.arm(TimerId::delivery, timing.delivery_period_ms);
    return;
  }
  // Back to back; an order that stays at the head (a refusal, a blacklist that cannot be read) is not tried
  // again at once, nor is an empty queue polled without a pause.
  timers_.arm(TimerId::delivery, worked && queue_.size() > 0 ? 0 : kBackToBackIdleMs);
  if (queue_emptied) detect_soon();
}

void DeliveryEngine::detect_soon() {
  // Pushed payments are pulled within a second anyway.
  if (!state_.detection_enabled || pushing_) return;
  const long long since = timers_.now_ms() - last_detection_ms_;
  timers_.arm(TimerId::detection, static_cast<int>(std::max(0LL, kBackToBackDetectionMs - since)));
}

BuyerChat DeliveryEngine::buyer_chat() {
  const bool confirm = state_.delivery_settings().value_or(DeliverySettings{}).confirm_chat;
  return {ws_, im(), pass_timing_, waits_, confirm};
}

DeliveryContext DeliveryEngine::context() {
  return {store_, buyer_chat(), state_.message_template(), *market_, config_.clock, exiting_, config_.on_step};
}

DeliveryResult DeliveryEngine::deliver(const OrderRow& order) { return deliver_order(context(), order); }

bool DeliveryEngine::delivered_before(PassMode mode, const OrderRow& order, OrderList& list) {
  const StoreResult<bool> found = store_.has_sale_or_reservation(order.order_number);
  // Not known: the order waits at the head, as for a blacklist that cannot be read.
  if (!found) {
    log_(log_line::sales_unreadable(mode, order.order_number));
    return true;
  }
  if (!*found) return false;
  list.pop_front();
  log_(log_line::already_recorded(mode, order.order_number));
  return true;
}

void DeliveryEngine::work_queue_head() {
  const std::optional<OrderRow> head = queue_.front();
  if (!head) return;
  const BlacklistCheck listing = store_.check_blacklist(head->buyer_nick);
  if (listing == BlacklistCheck::unreadable) {
    // Nobody may pass a check that could not be made: the order waits at the head for the next pass.
    log_(log_line::blacklist_unreadable(head->order_number));
    return;
  }
  if (listing == BlacklistCheck::listed) {
    queue_.pop_front();
    // Detection brings the order back while it stays paid: it is listed and logged the first time only.
    if (!blacklist_records_.contains(head->order_number)) {
      blacklist_records_.push_back(
          {static_cast<int>(blacklist_records_.size()) + 1, head->order_number, head->item_name, head->buyer_nick});
      log_(log_line::blacklisted(head->buyer_nick));
    }
    return;
  }
  if (delivered_before(PassMode::queue, *head, queue_)) return;
  // The home page shows which order the IM client is busy with; one kept at the head waits as before.
  queue_.set_status(head->order_number, RowStatus::delivering);
  const DeliveryResult result = deliver(*head);
  queue_.set_status(head->order_number, RowStatus::none);
  if (handle_fault(PassMode::queue, *head, result, queue_)) return;
  switch (result.outcome) {
    case DeliveryOutcome::delivered:
      queue_.pop_front();
      log_(result.message_sent ? log_line::delivered(PassMode::queue, head->order_number)
                               : log_line::message_unsent(PassMode::queue, head->order_number, head->buyer_nick));
      note_delivered(head->order_number, head->item_name);
      break;
    case DeliveryOutcome::no_stock:
      queue_.pop_front();
      file_for_retry(*head, RowStatus::no_stock, 1);
      log_(log_line::no_stock(PassMode::queue, head->item_name));
      note_out_of_stock(*head);
      arm_resend();
      break;
    case DeliveryOutcome::verification_required:
      queue_.pop_front();
      file_for_retry(*head, RowStatus::verification_required, 1);
      log_(log_line::verification_required(PassMode::queue, head->buyer_nick));
      arm_resend();
      break;
    default:  // handled above
      break;
  }
}

void DeliveryEngine::work_retry_head() {
  const std::optional<OrderRow> head = retry_list_.front();
  if (!head) return;
  // No blacklist check on a resend: the order was accepted when it was filed.
  if (!delivered_before(PassMode::resend, *head, retry_list_)) resend(*head);
  // The rows still waiting would otherwise wait for the next failure of a delivery from the queue. A pass
  // that paused delivery arms nothing.
  if (retry_list_.size() > 0) arm_resend();
}

void DeliveryEngine::resend(const OrderRow& order) {
  const DeliveryResult result = deliver(order);
  if (handle_fault(PassMode::resend, order, result, retry_list_)) return;
  switch (result.outcome) {
    case DeliveryOutcome::delivered:
      retry_list_.pop_front();
      log_(result.message_sent ? log_line::delivered(PassMode::resend, order.order_number)
                               : log_line::message_unsent(PassMode::resend, order.order_number, order.buyer_nick));
      note_delivered(order.order_number, order.item_name);
      break;
    case DeliveryOutcome::no_stock:
      retry_list_.pop_front();
      file_for_retry(order, RowStatus::no_stock, next_attempt(PassMode::resend, order));
      log_(log_line::no_stock(PassMode::resend, order.item_name));
      note_out_of_stock(order);
      break;
    case DeliveryOutcome::verification_required:
      retry_list_.pop_front();
      file_for_retry(order, RowStatus::verification_required, next_attempt(PassMode::resend, order));
      log_(log_line::verification_required(PassMode::resend, order.buyer_nick));
      break;
    default:  // handled above
      break;
  }
}

bool DeliveryEngine::handle_fault(PassMode mode, const OrderRow& order, const DeliveryResult& result, OrderList& list) {
  FailureStreak& streak = mode == PassMode::queue ? queue_streak_ : retry_streak_;
  if (result.outcome != DeliveryOutcome::consign_failed && result.outcome != DeliveryOutcome::wrong_chat) streak = {};
  switch (result.outcome) {
    case DeliveryOutcome::order_gone:
      // Closed or refunded since it was listed: there is nothing left to deliver, and its key stays unused.
      list.pop_front();
      log_(log_line::order_gone(mode, order.order_number));
      return true;
    case DeliveryOutcome::consign_failed:
      // The order waits at the head for the next pass, but not for ever: the orders behind it must go on.
      if (!streak_reached(streak, order, result.outcome, kRefusalsBeforeResend)) return true;
      move_to_retry(mode, order, list, RowStatus::consign_failed);
      log_(log_line::consign_refused(mode, order.order_number));
      return true;
    case DeliveryOutcome::wrong_chat:
      // Nothing was typed or consigned: the next pass may find the buyer's chat, but a client that never shows
      // it is the operator's to look at.
      log_(log_line::wrong_chat(mode, order.order_number, order.buyer_nick, result.chat_caption));
      if (!streak_reached(streak, order, result.outcome, kWrongChatsBeforeResend)) return true;
      move_to_retry(mode, order, list, RowStatus::chat_unconfirmed);
      log_(log_line::wrong_chat_to_operator(mode, order.order_number, order.buyer_nick));
      return true;
    case DeliveryOutcome::consign_unknown:
      // The journal keeps the key for the order; the next pass settles it by the order's state.
      list.pop_front();
      unanswered_[order.order_number] = timers_.now_ms();
      log_(log_line::consign_unanswered(mode, order.order_number));
      return true;
    case DeliveryOutcome::abandoned:
      return true;
    case DeliveryOutcome::keys_unreadable:
      // Not a stock-out: the order waits at the head until the keys can be read.
      log_(log_line::keys_unreadable(mode, order.order_number));
      return true;
    case DeliveryOutcome::journal_unwritten:
      stop_for_journal(log_line::journal_unwritten(mode, order.order_number));
      return true;
    case DeliveryOutcome::im_closed:
      // Nothing was consigned: the order stays at the head for when the IM client is back.
      log_(log_line::im_closed(mode));
      note_im_gone();
      return true;
    case DeliveryOutcome::not_recorded:
      // Shipped and (perhaps) sent: trying again would hand out the order twice, and a key left unmarked
      // could go to the next buyer, so delivery stops until the operator has looked.
      list.pop_front();
      log_(result.message_sent ? log_line::not_recorded(mode, order.order_number)
                               : log_line::unsent_and_not_recorded(mode, order.order_number, order.buyer_nick));
      pause_after_fault(kSaleNotRecorded);
      return true;
    default:
      return false;
  }
}

bool DeliveryEngine::stop_for_journal(const std::string& line) {
  // A database that cannot note how far a delivery got cannot keep a key from going to two buyers, nor a
  // message from going out again and again: delivery stops until the operator has looked.
  log_(line);
  pause_after_fault(kJournalNotWritten);
  return false;
}

bool DeliveryEngine::streak_reached(FailureStreak& streak, const OrderRow& order, DeliveryOutcome outcome, int limit) {
  if (streak.order_number != order.order_number || streak.outcome != outcome) streak = {order.order_number, outcome, 0};
  if (++streak.count < limit) return false;
  streak = {};
  return true;
}

void DeliveryEngine::move_to_retry(PassMode mode, const OrderRow& order, OrderList& list, RowStatus status) {
  list.pop_front();
  file_for_retry(order, status, next_attempt(mode, order));
  if (mode == PassMode::queue) arm_resend();  // a resend pass arms its timer when it ends
}

void DeliveryEngine::file_for_retry(const OrderRow& order, RowStatus status, int attempts) {
  retry_list_.push_back({static_cast<int>(retry_list_.size()), order.order_number, order.item_name, order.buyer_nick,
                         status, attempts, order.units});
}

void DeliveryEngine::arm_resend() {
  if (state_.delivery_enabled) timers_.arm(TimerId::resend, timing().resend_period_ms);
}

}  // namespace varnel::delivery
