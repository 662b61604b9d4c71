#include "delivery/web_channel.h"

#include <optional>

#include "market/consignment.h"
#include "market/http_engine.h"
#include "market/sold_items.h"
#include "market/url_text.h"
#include "text/encoding.h"

namespace varnel::delivery {
namespace {

std::optional<std::string> trade_id_of(const std::string& order_number) {
  // The encoded number has no spaces left to trim. The POST goes to the same encoded address as the GET, so
  // no text of the page can change where the form is sent.
  return market::url_encode(order_number);
}

std::string fetch_consign_page(const market::Endpoints& endpoints, const std::string& trade_id,
                               const CallLimits& limits) {
  // Fetching the page changes nothing on the marketplace, so exit may cut it short; the consignment itself
  // is never cut once sent.
  market::HttpOptions fetch = market::web_request_options(endpoints);
  fetch.cancel = &limits.exiting;
  return market::http_fetch(market::consign_page_address(trade_id, endpoints), fetch, limits.timing);
}

}  // namespace

PaidListing WebChannel::paid_orders(const CallLimits& limits) {
  const std::string page = market::query_sold_items(endpoints_, limits.timing, &limits.exiting);
  PaidListing listing;
  for (market::SoldOrder& sold : market::cut_sold_items(page)) {
    if (sold.status != market::kPaidStatus) continue;
    listing.orders.push_back(
        {sold.position, std::move(sold.order_number), std::move(sold.item_name), std::move(sold.buyer_nick)});
  }
  listing.recognised = market::sold_items_page_recognised(page);
  return listing;
}

OrderState WebChannel::order_state(const std::string& order_number, const CallLimits& limits) {
  const std::optional<std::string> trade_id = trade_id_of(order_number);
  const std::optional<std::string> number = text::utf8_to_gb(order_number);
  if (!trade_id || !number) return OrderState::unknown;
  const std::string page = fetch_consign_page(endpoints_, *trade_id, limits);
  if (market::consign_page_unknown_order(page)) return OrderState::gone;
  return market::cut_consign_fields(page).order_id == *number ? OrderState::waits_for_shipment : OrderState::unknown;
}

DeliveryOutcome WebChannel::consign(const std::string& order_number, const CallLimits& limits,
                                    const std::function<bool()>& posting) {
  const std::optional<std::string> trade_id = trade_id_of(order_number);
  if (!trade_id) return DeliveryOutcome::consign_failed;
  const std::string page = fetch_consign_page(endpoints_, *trade_id, limits);
  if (limits.exiting) return DeliveryOutcome::abandoned;
  if (market::consign_page_unknown_order(page)) return DeliveryOutcome::order_gone;
  // No page at all: a form without its token and fields cannot ship anything, so nothing is posted.
  if (page.empty() || !posting()) return DeliveryOutcome::consign_failed;
  const market::ConsignAnswer answer =
      market::consign_dummy(*trade_id, text::until_nul(page), endpoints_, limits.timing);
  if (answer == market::ConsignAnswer::shipped) return DeliveryOutcome::delivered;
  return answer == market::ConsignAnswer::refused ? DeliveryOutcome::consign_failed : DeliveryOutcome::consign_unknown;
}

}  // namespace varnel::delivery
