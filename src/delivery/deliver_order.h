#pragma once
// Carrying one order through: card-key pick, chat, reservation, consignment, message, sale recorded.

#include <atomic>
#include <string>

#include "base/timing.h"
#include "delivery/card_key_store.h"
#include "delivery/delivery_outcome.h"
#include "delivery/delivery_step.h"
#include "delivery/key_message.h"
#include "delivery/market_channel.h"
#include "delivery/order_list.h"
#include "text/date_text.h"

namespace varnel::delivery {

// What one delivery works with; the references outlive the call.
struct DeliveryContext {
  CardKeyStore& store;
  BuyerChat chat;
  std::string message_template;
  MarketChannel& market;
  const text::Clock& clock;
  const std::atomic<bool>& exiting;  // set at exit: nothing is consigned any more
  const StepObserver& on_step;
};

struct DeliveryResult {
  DeliveryOutcome outcome = DeliveryOutcome::no_stock;
  // delivered and not_recorded: whether the message with the key went out; when not, it is owed.
  bool message_sent = false;
  std::string chat_caption{};  // wrong_chat: what the chat window's caption said instead of the buyer's nick
};

// Picks a key per unit of the order, opens the chat, reserves the keys for the order in the delivery journal,
// consigns, sends them in one message and records a sale per key, which closes the reservation; each step is
// noted in the journal before the next. Fewer free keys than units: no_stock, nothing reserved.
// `reserved`: a reservation left open by an earlier pass whose order is still waiting to be shipped,
// delivered with its keys instead of a new pick. Whatever was reserved and is known not to be shipped is
// cancelled before the call returns, so its keys are free again; a consignment without an answer keeps them.
DeliveryResult deliver_order(const DeliveryContext& with, const OrderRow& order, const Reservation* reserved = nullptr);

}  // namespace varnel::delivery
