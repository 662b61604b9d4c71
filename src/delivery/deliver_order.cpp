#include "delivery/deliver_order.h"

#include "im/buyer_chat.h"
#include "im/window_actions.h"
#include "market/consignment.h"
#include "market/http_engine.h"
#include "market/url_text.h"
#include "text/encoding.h"

namespace varnel::delivery {
namespace {

enum class Consigned { shipped, order_gone, refused };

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
  return market::http_fetch(market::consign_page_address(trade_id, with.endpoints), fetch, with.timing);
}

Consigned consign(const DeliveryContext& with, const std::string& order_number) {
  const std::optional<std::string> trade_id = trade_id_of(order_number);
  if (!trade_id) return Consigned::refused;
  const std::string page = fetch_consign_page(with, *trade_id);
  if (with.exiting) return Consigned::refused;
  if (market::consign_page_unknown_order(page)) return Consigned::order_gone;
  return market::consign_dummy(*trade_id, text::until_nul(page), with.endpoints, with.timing) ? Consigned::shipped
                                                                                              : Consigned::refused;
}

DeliveryResult end_unshipped(const DeliveryContext& with, std::optional<long long> reservation,
                             DeliveryOutcome outcome) {
  if (reservation) with.store.cancel(*reservation);
  return {outcome};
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
  const std::string text = compose_delivery_message(with.message_template, key.account, key.password);

  if (im::open_buyer_chat(with.ws, with.im, order.buyer_nick, with.timing, with.waits) ==
      im::ChatOutcome::verification_required)
    return end_unshipped(with, reservation, DeliveryOutcome::verification_required);
  // Past this point the order gets shipped; exit and a closed IM client must stop it before, never after.
  if (with.exiting) return end_unshipped(with, reservation, DeliveryOutcome::abandoned);
  if (!im::windows_alive(with.ws, {with.im.toolbar, with.im.chat_input, with.im.send_pane}))
    return end_unshipped(with, reservation, DeliveryOutcome::im_closed);
  // The reservation is committed before anything is asked of the marketplace: a kill from here on leaves a
  // row that the next start settles by the order's consign page, and no other order can pick the key.
  if (!reservation)
    reservation = with.store.reserve(key, order.order_number, order.item_name, order.buyer_nick, with.clock());
  if (!reservation) return {DeliveryOutcome::consign_failed};
  if (with.on_step) with.on_step(DeliveryStep::consigning);
  switch (consign(with, order.order_number)) {
    case Consigned::order_gone:
      return end_unshipped(with, reservation, DeliveryOutcome::order_gone);
    case Consigned::refused:
      return end_unshipped(with, reservation, DeliveryOutcome::consign_failed);
    case Consigned::shipped:
      break;
  }
  if (with.on_step) with.on_step(DeliveryStep::consigned);

  // The key is this buyer's from here on, so it is recorded even when the message cannot go out. A window
  // that is gone right after the send may have taken the message with it: the operator is asked to send it.
  const bool can_send = im::windows_alive(with.ws, {with.im.chat_input, with.im.send_pane});
  if (can_send) im::send_chat_message(with.ws, with.im, text);
  const bool sent = can_send && im::windows_alive(with.ws, {with.im.chat_input, with.im.send_pane});

  // A sale that cannot be recorded leaves the reservation open: the next start records it.
  const bool recorded = with.store.record_sale(key, *reservation, order.order_number, order.buyer_nick, with.clock());
  return {recorded ? DeliveryOutcome::delivered : DeliveryOutcome::not_recorded, sent};
}

}  // namespace varnel::delivery
