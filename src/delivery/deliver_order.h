#pragma once
// Carrying one order through: card-key pick, message, chat, consignment, message sent, sale recorded.

#include <atomic>
#include <string>

#include "delivery/card_key_store.h"
#include "delivery/delivery_engine.h"
#include "delivery/order_list.h"
#include "im/cancel_token.h"
#include "im/im_windows.h"
#include "im/window_system.h"
#include "market/endpoints.h"
#include "text/date_text.h"
#include "text/timing.h"

namespace varnel::delivery {

// What one delivery works with; the references outlive the call.
struct DeliveryContext {
  CardKeyStore& store;
  im::WindowSystem& ws;
  im::ImWindows im;
  std::string message_template;
  const market::Endpoints& endpoints;
  const Timing& timing;
  const text::Clock& clock;
  const std::atomic<bool>& exiting;  // set at exit: nothing is consigned any more
  const im::CancelToken& waits;      // cancelled at exit: ends the waits of the chat
  const StepObserver& on_step;
};

struct DeliveryResult {
  DeliveryOutcome outcome = DeliveryOutcome::no_stock;
  // delivered and not_recorded: whether the message with the key could be posted to the chat.
  bool message_sent = false;
};

// Picks a key, opens the chat, reserves the key for the order in the delivery journal, consigns, sends and
// records the sale, which closes the reservation. `reserved`: a reservation left open by an earlier run
// whose order is still waiting to be shipped, delivered with its key instead of a new pick. Whatever was
// reserved and not shipped is cancelled before the call returns, so its key is free again.
DeliveryResult deliver_order(const DeliveryContext& with, const OrderRow& order, const Reservation* reserved = nullptr);

enum class ConsignPage {
  offers_consignment,  // the order waits to be shipped
  order_gone,          // the marketplace says the order does not exist: shipped, or closed
  unreadable,          // no answer, or one that says neither (logged out, an error page)
};
ConsignPage read_consign_page(const DeliveryContext& with, const std::string& order_number);

}  // namespace varnel::delivery
