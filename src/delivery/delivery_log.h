#pragma once
// The operation-log lines of the delivery engine. A resend pass writes "重发送卡密--" where a delivery from
// the queue writes "发送卡密--".

#include <string>

#include "delivery/delivery_engine.h"

namespace varnel::delivery::log_line {

inline constexpr const char* kNotLoggedIn = "开始自动发货--请登陆淘宝!";
inline constexpr const char* kImNotInitialised = "开始自动发货--请初始化旺旺!";
std::string template_unreadable();

std::string detected(const std::string& order_number);
std::string blacklisted(const std::string& buyer_nick);
std::string blacklist_unreadable(const std::string& order_number);
std::string delivered(PassMode mode, const std::string& order_number);
std::string no_stock(PassMode mode, const std::string& item_name);
std::string verification_required(PassMode mode, const std::string& buyer_nick);
std::string message_unsent(PassMode mode, const std::string& order_number, const std::string& buyer_nick);
std::string not_recorded(PassMode mode, const std::string& order_number);
std::string unsent_and_not_recorded(PassMode mode, const std::string& order_number, const std::string& buyer_nick);
std::string im_closed(PassMode mode);
std::string order_gone(PassMode mode, const std::string& order_number);
std::string consign_refused(PassMode mode, const std::string& order_number);
std::string already_recorded(PassMode mode, const std::string& order_number);
// Settling what a killed run left: the order was shipped, its message may never have gone out.
std::string shipped_before_exit(const std::string& order_number, const std::string& buyer_nick);
std::string unsettled(const std::string& order_number);

}  // namespace varnel::delivery::log_line
