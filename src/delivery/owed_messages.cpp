// Messages owed to the buyers of shipped orders: a chat window that closed after the consignment, a
// settlement of a shipment that the run which posted it never finished, an IM client gone. Each pass sends
// them before anything else, with the order's own keys in the template in force now.

#include "delivery/compose.h"
#include "delivery/delivery_engine.h"
#include "delivery/delivery_log.h"
#include "delivery/key_message.h"

namespace varnel::delivery {
namespace {

OrderRow waiting_row(int sequence, const OwedMessage& owed, int failures) {
  return {.sequence = sequence,
          .order_number = owed.order_number,
          .item_name = owed.item_name,
          .buyer_nick = owed.buyer_nick,
          .status = RowStatus::message_owed,
          .attempts = failures,
          .units = static_cast<int>(owed.keys.size())};
}

}  // namespace

bool DeliveryEngine::send_owed_messages() {
  StoreResult<std::vector<OwedMessage>> owed_now = store_.owed_messages();
  // Not known is not "none owed": the operator's list and its states stay as they were.
  if (!owed_now) return true;
  std::vector<OrderRow> for_operator;
  bool im_usable = true;
  for (const OwedMessage& owed : *owed_now) {
    // The operator has been asked to send it; trying on would open the buyer's chat every few seconds.
    if (owed.failures >= kMessageTriesBeforeOperator) {
      for_operator.push_back(waiting_row(static_cast<int>(for_operator.size()), owed, owed.failures));
      continue;
    }
    if (!im_usable) continue;
    const std::string text = compose_delivery_message(state_.message_template(), owed.keys);
    const ChatAnswer answer = send_key_message(buyer_chat(), owed.buyer_nick, text);
    switch (answer.result) {
      case ChatResult::done:
        // Unnoted, it would go out again at every pass.
        if (!store_.set_progress(owed.id, Progress::message_sent))
          return stop_for_journal(log_line::owed_message_unnoted(owed.order_number, true));
        log_(log_line::owed_message_sent(owed.order_number));
        break;
      case ChatResult::verification_required:
      case ChatResult::wrong_chat: {
        const bool wrong_chat = answer.result == ChatResult::wrong_chat;
        const StoreResult<int> failures = store_.note_message_failure(owed.id);
        // Uncounted, it would be tried at every pass for ever.
        if (!failures) return stop_for_journal(log_line::owed_message_unnoted(owed.order_number, false));
        log_(log_line::owed_message_failed(owed.order_number, *failures,
                                           wrong_chat ? log_line::wrong_chat_reason(owed.buyer_nick, answer.caption)
                                                      : owed.buyer_nick + " 设置了验证!"));
        if (*failures < kMessageTriesBeforeOperator) break;
        log_(log_line::owed_message_to_operator(owed.order_number, owed.buyer_nick, wrong_chat));
        for_operator.push_back(waiting_row(static_cast<int>(for_operator.size()), owed, *failures));
        break;
      }
      case ChatResult::im_closed:
        // Not a try: the message stays owed until the IM client is initialised again.
        log_(log_line::im_closed(PassMode::queue));
        note_im_gone();
        im_usable = false;
        break;
      case ChatResult::abandoned:
        im_usable = false;
        break;
    }
  }
  note_messages_for_operator(for_operator);
  owed_messages_.assign(std::move(for_operator));
  return im_usable;
}

}  // namespace varnel::delivery
