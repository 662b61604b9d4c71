#pragma once
// An alert as an e-mail: a UTF-8 plain-text message with its headers, CR LF line ends, ready for SMTP DATA.

#include <chrono>
#include <string>
#include <vector>

#include "alerts/alert.h"

namespace varnel::alerts {

struct MailEnvelope {
  std::string from;
  std::vector<std::string> to;
};

// Date, From, To, Subject ("Varnel提醒: <text>", cut to kSubjectCharacters, as RFC 2047 encoded words),
// Message-ID, MIME headers, and the body in base64: the text, then the event, the shop and the time.
std::string mail_message(const Alert& alert, const MailEnvelope& envelope, std::chrono::system_clock::time_point now);

// Longer subjects end in "…"; the body has the whole text.
inline constexpr std::size_t kSubjectCharacters = 60;

// "Sun, 13 Dec 2026 09:05:07 +0800", in English whatever the locale, as RFC 5322 wants.
std::string mail_date(std::chrono::system_clock::time_point when);

}  // namespace varnel::alerts
