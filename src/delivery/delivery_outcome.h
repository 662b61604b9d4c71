#pragma once
// What carrying one order through can come to, and which list a pass works.

namespace varnel::delivery {

enum class DeliveryOutcome {
  no_stock,               // nothing outside the database read
  verification_required,  // the chat was attempted; nothing sent, nothing consigned
  consign_failed,         // the marketplace answered without confirming; nothing sent, nothing recorded
  consign_unknown,        // posted without a whole answer: the reservation stays for the next pass to settle
  order_gone,             // the consign page says the order does not exist (closed, refunded): nothing consigned
  delivered,              // consigned, card key marked used and sale recorded (the message may be owed)
  im_closed,              // the IM windows were gone before consigning: nothing consigned
  not_recorded,           // consigned and the key handed out, but marking it used or the sale failed
  abandoned,              // exit came before consigning: the order is untouched
  keys_unreadable,        // the card keys could not be read: nothing done, the order waits
  journal_unwritten,      // the reservation (or its next step) could not be written: nothing consigned
  wrong_chat,             // the chat window did not name the buyer: nothing typed, nothing consigned
};

enum class PassMode { queue = 1, resend = 2 };

// A refused consignment keeps its order at the head of its list for this many passes in a row; then the
// order is filed for a resend so that the orders behind it go on.
inline constexpr int kRefusalsBeforeResend = 3;
// A chat window that does not name the buyer keeps the order at the head for this many passes in a row.
inline constexpr int kWrongChatsBeforeResend = 3;
// An owed message is tried this many times in a row before the operator is asked to send it.
inline constexpr int kMessageTriesBeforeOperator = 3;

}  // namespace varnel::delivery
