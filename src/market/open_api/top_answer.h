#pragma once
// What the open platform answers, as typed values: the trades, the messages, a call's success, or an
// error sorted by what the caller should do about it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::market::open_api {

enum class TopErrorKind {
  auth_expired,   // 27: the seller's authorisation expired or is invalid; a person must renew it
  call_limit,     // 7: the app's call limit is reached; wait
  bad_signature,  // 25: the secret is wrong (or the request was changed on its way)
  retry_later,    // an isp.* sub-code: the platform's own fault
  refused,        // any other code: the platform declined this call
  unreadable,     // not JSON, or not the shape of this call's answer
  no_answer,      // no whole answer arrived (dead network, refused connection, time-out)
};

const char* error_kind_name(TopErrorKind kind);

struct TopError {
  TopErrorKind kind = TopErrorKind::unreadable;
  int code = 0;  // the platform's code; 0 for unreadable and no_answer
  std::string msg;
  std::string sub_code;
  std::string sub_msg;
};

// Either the value or the error.
template <class T>
struct TopOutcome {
  std::optional<T> value;
  TopError error;

  bool ok() const { return value.has_value(); }
};

struct TopOrder {
  std::string oid;
  std::string title;
  int num = 0;
  std::string refund_status;  // NO_REFUND, WAIT_SELLER_AGREE, SUCCESS, ...
};

struct TopTrade {
  std::string tid;
  std::string status;  // WAIT_SELLER_SEND_GOODS, WAIT_BUYER_CONFIRM_GOODS, TRADE_CLOSED, ...
  std::string buyer_nick;
  std::string pay_time;  // "yyyy-MM-dd HH:mm:ss", the platform's time
  std::vector<TopOrder> orders;
};

// A trade of a listing that could not be read: left out, so that the others are not lost with it.
struct SkippedTrade {
  int position = 0;  // its place in the page, first 1
  std::string tid;   // as the answer gave it (JSON text for a number), empty when it gave none
  std::string why;
  friend bool operator==(const SkippedTrade&, const SkippedTrade&) = default;
};

struct TradesPage {
  std::vector<TopTrade> trades;
  std::vector<SkippedTrade> skipped;
  bool has_next = false;
};

struct TopMessage {
  std::string id;
  std::string topic;
  std::string pub_time;
  std::string user_nick;
  // From the message's content; empty when the content is not the JSON of a trade, and such a message
  // is only good for confirming.
  std::string tid;
  std::string buyer_nick;
  std::string unreadable_tid;  // a tid in the content that is no id, as written; such a trade is not looked up
};

// The error of a code and sub-code as the platform gave them.
TopError classify_error(int code, std::string msg, std::string sub_code, std::string sub_msg);

// Ids (tid, oid, message id) are digits alone, read exactly: a JSON integer, or a string of at most
// kMaxIdDigits digits. A number with a fraction, an exponent or a sign, or too large to be held exactly, is
// no id. A listing leaves out each trade it cannot read and says why (`skipped`).
inline constexpr int kMaxIdDigits = 20;

TopOutcome<TradesPage> parse_trades_page(std::string_view answer);
TopOutcome<TopTrade> parse_fullinfo(std::string_view answer);
TopOutcome<std::vector<TopMessage>> parse_messages(std::string_view answer);
// The success flag of `taobao.logistics.dummy.send` (shipping.is_success), `taobao.tmc.user.permit` and
// `taobao.tmc.messages.confirm` (is_success).
TopOutcome<bool> parse_success(std::string_view answer, std::string_view method);

}  // namespace varnel::market::open_api
