#include "delivery/deliver_order.h"

#include "delivery/compose.h"
#include "market/consignment.h"
#include "market/http_engine.h"
#include "market/url_text.h"
#include "text/encoding.h"

namespace varnel::delivery {
namespace {

std::optional<std::string> trade_id_of(const std::string& order_number) {
  // The encoded number has no spaces left to trim. The POST goes to the same encoded address as the GET, so
  // no text of the page can change where the form is sent.
  return market::url_encode(order_number);
}

std::string fetch_consign_page(const DeliveryContext& with, const std::string& trade_id) {
  // Fetching the page changes nothing on the marketplace, so exit may cut it short; the consignment itself
  // is never cut once sent.
  market::HttpOptions fetch;
  fetch.cancel = &with.exiting;
  fetch.ca_file = with.endpoints.ca_file;
  return market::http_fetch(market::consign_page_address(trade_id, with.endpoints), fetch, with.chat.timing);
}

DeliveryResult end_unshipped(const DeliveryContext& with, std::optional<long long> reservation,
                             DeliveryOutcome outcome) {
  if (reservation) with.store.cancel(*reservation);
  return {outcome};
}

void tell(const DeliveryContext& with, DeliveryStep step) {
  if (with.on_step) with.on_step(step);
}

// From the consign page to the marketplace's answer (delivered: it confirmed the shipment); the reservation is
// open throughout.
DeliveryOutcome consign(const DeliveryContext& with, const std::string& order_number, long long reservation) {
  const std::optional<std::string> trade_id = trade_id_of(order_number);
  if (!trade_id) return DeliveryOutcome::consign_failed;
  const std::string page = fetch_consign_page(with, *trade_id);
  if (with.exiting) return DeliveryOutcome::abandoned;
  if (market::consign_page_unknown_order(page)) return DeliveryOutcome::order_gone;
  // No page at all: a form without its token and fields cannot ship anything, so nothing is posted.
  if (page.empty()) return DeliveryOutcome::consign_failed;
  // From here on the order may be shipped, whatever is heard back: a kill or a lost answer is settled by
  // the consign page, and a gone page then means shipped by us, not closed by the buyer.
  if (!with.store.set_progress(reservation, Progress::posting)) return DeliveryOutcome::consign_failed;
  tell(with, DeliveryStep::posting);
  const market::ConsignAnswer answer =
      market::consign_dummy(*trade_id, text::until_nul(page), with.endpoints, with.chat.timing);
  if (answer == market::ConsignAnswer::shipped) return DeliveryOutcome::delivered;
  return answer == market::ConsignAnswer::refused ? DeliveryOutcome::consign_failed : DeliveryOutcome::consign_unknown;
}

}  // namespace

ConsignPage read_consign_page(const DeliveryContext& with, const std::string& order_number) {
  const std::optional<std::string> trade_id = trade_id_of(order_number);
  const std::optional<std::string> number = text::utf8_to_gb(order_number);
  if (!trade_id || !number) return ConsignPage::unreadable;
  const std::string page = fetch_consign_page(with, *trade_id);
  if (market::consign_page_unknown_order(page)) return ConsignPage::order_gone;
  return market::cut_consign_fields(page).order_id == *number ? ConsignPage::offers_consignment
                                                              : ConsignPage::unreadable;
}

DeliveryResult deliver_order(const DeliveryContext& with, const OrderRow& order, const Reservation* reserved) {
  std::optional<long long> reservation;
  std::optional<CardKey> picked;
  if (reserved) {
    reservation = reserved->id;
  } else {
    picked = with.store.pick(order.item_name);
    if (!picked) return {DeliveryOutcome::no_stock};
  }
  const CardKey& key = reserved ? reserved->key : *picked;

  switch (open_chat(with.chat, order.buyer_nick)) {
    case ChatResult::verification_required:
      return end_unshipped(with, reservation, DeliveryOutcome::verification_required);
    case ChatResult::abandoned:
      return end_unshipped(with, reservation, DeliveryOutcome::abandoned);
    case ChatResult::im_closed:
      return end_unshipped(with, reservation, DeliveryOutcome::im_closed);
    case ChatResult::done:
      break;
  }
  // Past this point the order gets shipped; exit must stop it before, never after.
  if (with.exiting) return end_unshipped(with, reservation, DeliveryOutcome::abandoned);
  // The reservation is committed before anything is asked of the marketplace: a kill from here on leaves a
  // row that the next pass settles by the order's consign page, and no other order can pick the key.
  if (!reservation)
    reservation = with.store.reserve(key, order.order_number, order.item_name, order.buyer_nick, with.clock());
  if (!reservation) return {DeliveryOutcome::consign_failed};
  tell(with, DeliveryStep::consigning);
  const DeliveryOutcome consigned = consign(with, order.order_number, *reservation);
  if (consigned == DeliveryOutcome::consign_unknown) return {consigned};
  if (consigned != DeliveryOutcome::delivered) return end_unshipped(with, reservation, consigned);

  // The key is this buyer's from here on: the message is owed until it is known to have gone out, and the
  // sale is recorded either way.
  with.store.set_progress(*reservation, Progress::shipped);
  tell(with, DeliveryStep::consigned);
  const bool sent = send_in_chat(with.chat, compose_delivery_message(with.message_template, key.account,
                                                                     key.password)) == ChatResult::done;
  if (sent) with.store.set_progress(*reservation, Progress::message_sent);
  // A sale that cannot be recorded leaves the reservation open: a later pass records it.
  const bool recorded = with.store.record_sale(key, *reservation, order.order_number, order.buyer_nick, with.clock());
  return {recorded ? DeliveryOutcome::delivered : DeliveryOutcome::not_recorded, sent};
}

}  // namespace varnel::delivery
