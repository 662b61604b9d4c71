#include "delivery/deliver_order.h"

#include "delivery/compose.h"

#include <tuple>

namespace varnel::delivery {
namespace {

DeliveryResult end_unshipped(const DeliveryContext& with, std::optional<long long> reservation,
                             DeliveryOutcome outcome) {
  // A reservation that cannot be cancelled stays open: the next pass settles it by the order's state.
  if (reservation && !with.store.cancel(*reservation)) return {DeliveryOutcome::journal_unwritten};
  return {outcome};
}

void tell(const DeliveryContext& with, DeliveryStep step) {
  if (with.on_step) with.on_step(step);
}

// From the marketplace's last look at the order to its answer (delivered: it confirmed the shipment); the
// reservation is open throughout.
DeliveryOutcome consign(const DeliveryContext& with, const std::string& order_number, long long reservation) {
  bool journal_written = true;
  const DeliveryOutcome outcome = with.market.consign(order_number, {with.chat.timing, with.exiting}, [&] {
    // From here on the order may be shipped, whatever is heard back: a kill or a lost answer is settled by
    // the order's state, and a gone order then means shipped by us, not closed by the buyer.
    journal_written = with.store.set_progress(reservation, Progress::posting);
    if (journal_written) tell(with, DeliveryStep::posting);
    return journal_written;
  });
  // Nothing was asked of the marketplace: the database's fault, not a refusal.
  return journal_written ? outcome : DeliveryOutcome::journal_unwritten;
}

}  // namespace

DeliveryResult deliver_order(const DeliveryContext& with, const OrderRow& order, const Reservation* reserved) {
  std::optional<long long> reservation;
  std::vector<CardKey> picked;
  if (reserved) {
    reservation = reserved->id;
  } else {
    // A key for every unit or none: an order is never shipped short.
    StoreResult<std::vector<CardKey>> free = with.store.pick(order.item_name, order.units);
    if (!free) return {DeliveryOutcome::keys_unreadable};
    if (free->empty()) return {DeliveryOutcome::no_stock};
    picked = std::move(*free);
  }
  const std::vector<CardKey>& keys = reserved ? reserved->keys : picked;

  ChatAnswer opened = open_chat(with.chat, order.buyer_nick);
  switch (opened.result) {
    case ChatResult::verification_required:
      return end_unshipped(with, reservation, DeliveryOutcome::verification_required);
    case ChatResult::wrong_chat: {
      DeliveryResult result = end_unshipped(with, reservation, DeliveryOutcome::wrong_chat);
      result.chat_caption = std::move(opened.caption);
      return result;
    }
    case ChatResult::abandoned:
      return end_unshipped(with, reservation, DeliveryOutcome::abandoned);
    case ChatResult::im_closed:
      return end_unshipped(with, reservation, DeliveryOutcome::im_closed);
    case ChatResult::done:
      break;
  }
  // Past this point the order gets shipped; exit must stop it before, never after.
  if (with.exiting) return end_unshipped(with, reservation, DeliveryOutcome::abandoned);
  // The reservation is committed before anything is asked of the marketplace: a kill from here on leaves
  // rows that the next pass settles by the order's consign page, and no other order can pick the keys.
  if (!reservation) {
    const StoreResult<long long> reserved_now =
        with.store.reserve(keys, order.order_number, order.item_name, order.buyer_nick, with.clock());
    if (!reserved_now) return {DeliveryOutcome::journal_unwritten};
    reservation = *reserved_now;
  }
  tell(with, DeliveryStep::consigning);
  const DeliveryOutcome consigned = consign(with, order.order_number, *reservation);
  if (consigned == DeliveryOutcome::consign_unknown) return {consigned};
  if (consigned != DeliveryOutcome::delivered) return end_unshipped(with, reservation, consigned);

  // The keys are this buyer's from here on: the message is owed until it is known to have gone out, and the
  // sales are recorded either way.
  const bool owed_on_record = with.store.set_progress(*reservation, Progress::shipped);
  tell(with, DeliveryStep::consigned);
  // A chat switched meanwhile leaves the message owed.
  const bool sent =
      send_in_chat(with.chat, order.buyer_nick, compose_delivery_message(with.message_template, keys)).result ==
      ChatResult::done;
  // A sent message whose note cannot be written is sent again as owed: twice rather than never.
  if (sent) std::ignore = with.store.set_progress(*reservation, Progress::message_sent);
  // Sales that cannot be recorded leave the reservation open: a later pass records them. A message neither
  // sent nor on record as owed would be lost with the sale recorded, so that too stops delivery.
  const bool recorded = (owed_on_record || sent) &&
                        with.store.record_sale(keys, *reservation, order.order_number, order.buyer_nick, with.clock());
  return {recorded ? DeliveryOutcome::delivered : DeliveryOutcome::not_recorded, sent};
}

}  // namespace varnel::delivery
