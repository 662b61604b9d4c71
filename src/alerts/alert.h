#pragma once
// One shop-health alert and the bodies it is posted in to a webhook.

#include <chrono>
#include <string>

namespace varnel::alerts {

struct Alert {
  std::string event;  // the health state: session_lost, im_closed, low_stock, message_owed, delivery_paused, test
  std::string text;   // the log line that reported it
  std::string time;   // ISO 8601 local time, as iso_local_time makes it
  std::string shop;   // the marketplace account
};

enum class WebhookFormat { json, dingtalk, feishu };

// UTF-8 JSON in the form the receiver expects:
//   json:     {"event": "...", "text": "...", "time": "...", "shop": "..."}
//   dingtalk: {"msgtype":"text","text":{"content":"..."}}
//   feishu:   {"msg_type":"text","content":{"text":"..."}}
// The chat robots show only one text, so theirs carries the shop and the time as well (chat_text).
std::string webhook_body(WebhookFormat format, const Alert& alert);

// "【Varnel】<shop> <text> (<time>)", without the shop when there is none. A DingTalk robot guarded by a
// keyword finds "Varnel" in every alert.
std::string chat_text(const Alert& alert);

// "2026-12-13T09:05:07+08:00": local time with its offset from UTC.
std::string iso_local_time(std::chrono::system_clock::time_point when);

}  // namespace varnel::alerts
