#pragma once
// Sending a sale's card key to its buyer once more, from "详细记录": the message composed afresh from the
// template deliveries use now, through the IM client's chat as a delivery sends it, under the delivery lock
// so that no pass drives the same chat window meanwhile.

#include <optional>
#include <string>

#include "base/timing.h"
#include "delivery/app_state.h"
#include "im/cancel_token.h"
#include "im/im_windows.h"
#include "im/window_system.h"
#include "records/sales.h"

namespace varnel::records {

enum class ResendOutcome {
  sent,
  no_card_key,            // the sale records no card key (or its key could not be read)
  im_not_initialised,     // no IM windows known
  template_unreadable,    // the template file could not be decoded
  im_closed,              // the IM windows are gone, before the chat or right after the send
  verification_required,  // the buyer accepts chats only from friends: nothing sent
  wrong_chat,             // the chat window did not name the buyer: nothing sent
  abandoned,              // the waits were ended (exit) before the message went out: nothing sent
};

struct ResendContext {
  im::WindowSystem& ws;
  im::ImWindows im;
  delivery::AppState& state;
  const Timing& timing;
  const im::CancelToken& waits;
};

// What refuses the resend at once, before anything is sent; nothing when it may go ahead.
std::optional<ResendOutcome> resend_refusal(const SaleDetails& sale, const im::ImWindows& im,
                                            const delivery::AppState& state);

// The whole resend: the refusals above, then the chat and the message while holding state.delivery_lock
// (it waits for a pass that holds it). Takes the two waits of opening a chat; any thread.
ResendOutcome resend_card_key(const ResendContext& with, const SaleDetails& sale);

// The operation-log line and the message box of an outcome.
std::string resend_log_line(ResendOutcome outcome, const std::string& order_number, const std::string& buyer);
std::string resend_box_text(ResendOutcome outcome, const std::string& buyer);

}  // namespace varnel::records
