// Deliveries left open in the journal: a run killed between reserving a key and recording the sale, or a sale
// that could not be recorded. The order's consign page tells what happened, not the sold-items list, which
// shows only its first page.

#include "delivery/deliver_order.h"
#include "delivery/delivery_engine.h"
#include "delivery/delivery_log.h"

namespace varnel::delivery {

bool DeliveryEngine::settle_open_deliveries() {
  for (const Reservation& open : store_.open_reservations()) {
    const DeliveryContext with = context();
    switch (read_consign_page(with, open.order_number)) {
      case ConsignPage::unreadable:
        // The key stays reserved; every pass asks again.
        if (unsettled_logged_.insert(open.order_number).second) log_(log_line::unsettled(open.order_number));
        break;
      case ConsignPage::order_gone:
        // Shipped before the run ended (or closed since): the key is the buyer's, but the message may never
        // have gone out, so the operator is asked to check and send it.
        if (!store_.record_sale(open.key, open.id, open.order_number, open.buyer_nick, config_.clock())) {
          if (unsettled_logged_.insert(open.order_number).second) log_(log_line::unsettled(open.order_number));
          break;
        }
        queue_.remove(open.order_number);
        retry_list_.remove(open.order_number);
        log_(log_line::shipped_before_exit(open.order_number, open.buyer_nick));
        break;
      case ConsignPage::offers_consignment: {
        // Not shipped: delivered now, with the key it holds. Anything but a shipment frees the key, and the
        // order, still paid, comes back through detection like any other.
        const OrderRow order{"", open.order_number, open.item_name, open.buyer_nick, "", ""};
        const DeliveryResult result = deliver_order(with, order, &open);
        if (result.outcome == DeliveryOutcome::delivered) {
          queue_.remove(open.order_number);
          retry_list_.remove(open.order_number);
          log_(result.message_sent ? log_line::delivered(PassMode::queue, open.order_number)
                                   : log_line::message_unsent(PassMode::queue, open.order_number, open.buyer_nick));
        } else if (result.outcome == DeliveryOutcome::not_recorded) {
          log_(result.message_sent
                   ? log_line::not_recorded(PassMode::queue, open.order_number)
                   : log_line::unsent_and_not_recorded(PassMode::queue, open.order_number, open.buyer_nick));
          pause_after_fault();
        }
        return true;
      }
    }
  }
  return false;
}

}  // namespace varnel::delivery
