#pragma once
// One try of one channel, through libcurl on the calling thread: its own easy handle each time, never the
// marketplace's cookie store, so nothing of the shop's session can reach a webhook or mail host.

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "alerts/mail_message.h"

namespace varnel::alerts {

struct TryLimits {
  std::chrono::milliseconds connect{5000};
  std::chrono::milliseconds whole{15000};  // the whole try, connecting included
};

struct TryResult {
  bool sent = false;
  std::string reason;  // why not, for the operator ("无法连接", "超时", "HTTP 500", ...)
};

// POSTs the body with "Content-Type: application/json"; sent when the answer is 2xx. Redirects are not
// followed. `cancel` set ends the try early (within about a second).
TryResult post_webhook(const std::string& url, const std::string& body, const TryLimits& limits,
                       const std::atomic<bool>& cancel);

struct SmtpAccount {
  std::string url;  // smtps://host:465 or smtp://host:587
  std::string user;
  std::string password;
};

// Sends the message to every recipient of the envelope; sent when the server took it.
TryResult send_mail(const SmtpAccount& account, const MailEnvelope& envelope, const std::string& message,
                    const TryLimits& limits, const std::atomic<bool>& cancel);

}  // namespace varnel::alerts
