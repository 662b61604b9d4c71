#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "alerts/alert.h"
#include "alerts/mail_message.h"

using namespace varnel::alerts;

namespace {

// Quotes, a backslash, line breaks, a tab, other control characters and Chinese, in every field.
const Alert kHostile{"low_stock", "库存\"不足\"\\ 第1行\n第2行\t\x01\x1f", "2026-12-13T09:05:07+08:00", "店\"铺\\"};

// Runs with the local time zone set by a POSIX TZ rule, and puts the old one back.
class LocalZone {
 public:
  explicit LocalZone(const char* rule) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", rule, 1);
    tzset();
  }
  ~LocalZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

}  // namespace

TEST(WebhookBody, EachFormatIsExactlyItsJsonWithEveryTextEscaped) {
  struct Case {
    WebhookFormat format;
    std::string body;
  };
  const Case cases[] = {
      {WebhookFormat::json, R"({"event": "low_stock", "text": "库存\"不足\"\\ 第1行\u000a第2行\u0009\u0001\u001f", )"
                            R"("time": "2026-12-13T09:05:07+08:00", "shop": "店\"铺\\"})"},
      {WebhookFormat::dingtalk,
       R"({"msgtype":"text","text":{"content":"【Varnel】店\"铺\\ 库存\"不足\"\\ 第1行\u000a第2行\u0009\u0001\u001f )"
       R"x((2026-12-13T09:05:07+08:00)"}})x"},
      {WebhookFormat::feishu,
       R"({"msg_type":"text","content":{"text":"【Varnel】店\"铺\\ 库存\"不足\"\\ 第1行\u000a第2行\u0009\u0001\u001f )"
       R"x((2026-12-13T09:05:07+08:00)"}})x"},
  };
  for (const Case& c : cases) EXPECT_EQ(webhook_body(c.format, kHostile), c.body);
}

TEST(WebhookBody, TheChatTextLeavesOutAShopThatIsNotKnown) {
  EXPECT_EQ(chat_text({"test", "这是一条测试提醒", "2026-12-13T09:05:07+08:00", ""}),
            "【Varnel】这是一条测试提醒 (2026-12-13T09:05:07+08:00)");
}

TEST(AlertTime, IsLocalTimeWithItsOffsetInIsoAndInMailForm) {
  const auto instant = std::chrono::system_clock::from_time_t(1797123907);  // 2026-12-13 01:05:07 UTC
  struct Case {
    const char* zone;
    const char* iso;
    const char* mail;
  };
  const Case cases[] = {
      {"CST-8", "2026-12-13T09:05:07+08:00", "Sun, 13 Dec 2026 09:05:07 +0800"},
      {"NST+3:30", "2026-12-12T21:35:07-03:30", "Sat, 12 Dec 2026 21:35:07 -0330"},
      {"UTC0", "2026-12-13T01:05:07+00:00", "Sun, 13 Dec 2026 01:05:07 +0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    LocalZone zone(c.zone);
    EXPECT_EQ(iso_local_time(instant), c.iso);
    EXPECT_EQ(mail_date(instant), c.mail);
  }
}
