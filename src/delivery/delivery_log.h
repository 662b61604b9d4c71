#pragma once
// The operation-log lines of the delivery engine. A resend pass writes "重发送卡密--" where a delivery from
// the queue writes "发送卡密--".

#include <string>

#include "delivery/delivery_outcome.h"
#include "delivery/market_channel.h"
#include "delivery/order_check.h"

namespace varnel::delivery::log_line {

inline constexpr const char* kNotLoggedIn = "开始自动发货--请登陆淘宝!";
inline constexpr const char* kImNotInitialised = "开始自动发货--请初始化旺旺!";
std::string template_unreadable();
std::string start_refused(const std::string& reason);

std::string detected(const std::string& order_number);
// An order whose number or nick cannot be trusted: named by its number when that is one, else its place.
std::string order_refused(const PaidOrder& order, const OrderFault& fault);
std::string blacklisted(const std::string& buyer_nick);
std::string blacklist_unreadable(const std::string& order_number);
// The database could not be read or written: nothing was consigned.
std::string sales_unreadable(PassMode mode, const std::string& order_number);
std::string keys_unreadable(PassMode mode, const std::string& order_number);
std::string journal_unwritten(PassMode mode, const std::string& order_number);
std::string delivered(PassMode mode, const std::string& order_number);
std::string no_stock(PassMode mode, const std::string& item_name);
std::string verification_required(PassMode mode, const std::string& buyer_nick);
// Shipped, the message could not go out: it is owed and sent by a later pass.
std::string message_unsent(PassMode mode, const std::string& order_number, const std::string& buyer_nick);
std::string not_recorded(PassMode mode, const std::string& order_number);
std::string unsent_and_not_recorded(PassMode mode, const std::string& order_number, const std::string& buyer_nick);
std::string im_closed(PassMode mode);
// The chat window named someone else (`caption`, as read): nothing sent, the order waits for the next pass.
std::string wrong_chat(PassMode mode, const std::string& order_number, const std::string& buyer_nick,
                       const std::string& caption);
// After kWrongChatsBeforeResend of them in a row: the order goes to the retry list, and the operator learns
// where the check is switched off.
std::string wrong_chat_to_operator(PassMode mode, const std::string& order_number, const std::string& buyer_nick);
// The reason of an owed message's failed try when the chat window named someone else.
std::string wrong_chat_reason(const std::string& buyer_nick, const std::string& caption);
inline constexpr const char* kChatCheckHint =
    "若旺旺聊天窗口的标题不显示买家旺旺名,可在系统管理--发货设置中取消\"发货前核对旺旺聊天窗口\"。";
std::string order_gone(PassMode mode, const std::string& order_number);
std::string consign_refused(PassMode mode, const std::string& order_number);
// Posted without a whole answer: the order's consign page decides at the next pass.
std::string consign_unanswered(PassMode mode, const std::string& order_number);
std::string already_recorded(PassMode mode, const std::string& order_number);
// Settling what an earlier pass or a killed run left open.
std::string settled_shipped(const std::string& order_number, bool message_owed);
std::string settled_closed(const std::string& order_number);
std::string closed_after_posting(const std::string& order_number);
std::string unsettled(const std::string& order_number);
// The messages owed to buyers of shipped orders.
std::string owed_message_sent(const std::string& order_number);
std::string owed_message_failed(const std::string& order_number, int failures, const std::string& reason);
// Whether it went out or not could not be written: delivery pauses.
std::string owed_message_unnoted(const std::string& order_number, bool sent);
// `chat_unconfirmed`: the last try found the chat window naming someone else, and the hint is added.
std::string owed_message_to_operator(const std::string& order_number, const std::string& buyer_nick,
                                     bool chat_unconfirmed = false);

// The shop's health, when a state begins and when it ends.
std::string session_lost(int pages);
std::string authorisation_lost(int listings, const std::string& app_key);
std::string session_back();
// "开放平台授权可能已失效(App Key <key>)"
std::string open_api_authorisation_lost(const std::string& app_key);
std::string listing_cut(int pages);
std::string listing_whole();
std::string im_gone();
std::string im_back();
std::string low_stock(const std::string& item_name, int unused, int threshold);
// An order of `units` waits for keys of the item.
std::string out_of_stock(const std::string& item_name, const std::string& order_number, int units);
std::string stock_refilled(const std::string& item_name, int unused);
std::string message_owed(const std::string& order_number, const std::string& buyer_nick);
std::string message_no_longer_owed(const std::string& order_number);
std::string paused_itself(const std::string& reason);
std::string started_again();

}  // namespace varnel::delivery::log_line
