// Deliveries left open in the journal: a run killed between reserving a key and recording the sale, a
// consignment whose answer never came, or a sale that could not be recorded. How far the delivery got and
// the order's own state (not the listing of paid orders, which may show only its first page) tell what happened.

#include "delivery/deliver_order.h"
#include "delivery/delivery_engine.h"
#include "delivery/delivery_log.h"

namespace varnel::delivery {

bool DeliveryEngine::settle_open_deliveries() {
  // Unreadable, nothing is settled now; the orders themselves wait, since whether they were delivered
  // cannot be read either.
  const StoreResult<std::vector<Reservation>> open_now = store_.open_reservations();
  if (!open_now) return false;
  for (const Reservation& open : *open_now) {
    const DeliveryContext with = context();
    switch (market_->order_state(open.order_number, {with.chat.timing, exiting_})) {
      case OrderState::unknown:
        // The keys stay reserved; every pass asks again.
        if (unsettled_logged_.insert(open.order_number).second) log_(log_line::unsettled(open.order_number));
        break;
      case OrderState::gone:
      case OrderState::shipped:
        settle_gone(open);
        break;
      case OrderState::closed:
        // Closed, whatever was posted: its keys stay free unless the message with them went out already.
        if (open.progress == Progress::message_sent)
          settle_gone(open);
        else
          settle_closed(open);
        break;
      case OrderState::waits_for_shipment: {
        // Asked for in this run without an answer, and not shipped: on the open platform, whose pushed orders
        // go out within seconds, asked again only a resend period later, so that a platform silent about one
        // order does not hold the others up at every pass. The web pages' channel asks at the next pass.
        if (pushing_ && unanswered_.contains(open.order_number) &&
            timers_.now_ms() - unanswered_[open.order_number] < pass_timing_.resend_period_ms)
          break;
        unanswered_.erase(open.order_number);
        // Not shipped: delivered now, with the keys it holds. Anything but a shipment frees them, and the
        // order, still paid, comes back through detection like any other.
        const OrderRow order{.order_number = open.order_number,
                             .item_name = open.item_name,
                             .buyer_nick = open.buyer_nick,
                             .units = static_cast<int>(open.keys.size())};
        const DeliveryResult result = deliver_order(with, order, &open);
        if (result.outcome == DeliveryOutcome::delivered) {
          queue_.remove(open.order_number);
          retry_list_.remove(open.order_number);
          log_(result.message_sent ? log_line::delivered(PassMode::queue, open.order_number)
                                   : log_line::message_unsent(PassMode::queue, open.order_number, open.buyer_nick));
          note_delivered(open.order_number, open.item_name);
        } else if (result.outcome == DeliveryOutcome::not_recorded) {
          log_(result.message_sent
                   ? log_line::not_recorded(PassMode::queue, open.order_number)
                   : log_line::unsent_and_not_recorded(PassMode::queue, open.order_number, open.buyer_nick));
          pause_after_fault(kSaleNotRecorded);
        } else if (result.outcome == DeliveryOutcome::consign_unknown) {
          unanswered_[open.order_number] = timers_.now_ms();
        } else if (result.outcome == DeliveryOutcome::journal_unwritten) {
          stop_for_journal(log_line::journal_unwritten(PassMode::queue, open.order_number));
        } else if (result.outcome == DeliveryOutcome::wrong_chat) {
          log_(log_line::wrong_chat(PassMode::queue, open.order_number, open.buyer_nick, result.chat_caption));
        }
        return true;
      }
    }
  }
  return false;
}

void DeliveryEngine::settle_closed(const Reservation& open) {
  if (!store_.cancel(open.id)) return;
  log_(open.progress == Progress::reserved ? log_line::settled_closed(open.order_number)
                                           : log_line::closed_after_posting(open.order_number));
  queue_.remove(open.order_number);
  retry_list_.remove(open.order_number);
}

void DeliveryEngine::settle_gone(const Reservation& open) {
  // Nothing was ever posted, so the buyer (or a refund) closed the order: its keys are free again.
  if (open.progress == Progress::reserved) {
    settle_closed(open);
    return;
  }
  // Posted by us, answer heard or not: every key is the buyer's, and so is a message with them, unless it
  // is known to have gone out already.
  const bool owed_on_record = open.progress != Progress::posting || store_.set_progress(open.id, Progress::shipped);
  // Recorded without the message on record as owed, the buyer would never get it.
  if (!owed_on_record || !store_.record_sale(open.keys, open.id, open.order_number, open.buyer_nick, config_.clock())) {
    if (unsettled_logged_.insert(open.order_number).second) log_(log_line::unsettled(open.order_number));
    return;
  }
  log_(log_line::settled_shipped(open.order_number, open.progress != Progress::message_sent));
  queue_.remove(open.order_number);
  retry_list_.remove(open.order_number);
}

}  // namespace varnel::delivery
