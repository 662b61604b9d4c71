#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "alert_test_support.h"
#include "alerts/alert_dispatcher.h"
#include "smtp_sink.h"

using namespace varnel;
using namespace std::chrono_literals;

namespace {

const alerts::RetryPolicy kQuickRetries{{20ms, 20ms}, {5000ms, 15000ms}};

alerts::AlertSettings mail_through(const varnel::testing::SmtpSink& sink) {
  alerts::AlertSettings settings;
  settings.smtp_url = sink.url();
  settings.smtp_user = "shop";
  settings.mail_from = "shop@example.com";
  settings.mail_to = "a@example.com; b@example.com";
  return settings;
}

}  // namespace

TEST(AlertMail, AnAlertArrivesWithItsUtf8SubjectAndBody) {
  varnel::testing::SmtpSink sink("shop", "秘密 pass");
  ASSERT_EQ(sink.failure(), "");
  varnel::testing::SharedLog log;
  // Longer than a subject holds, with what could break a header.
  const std::string text =
      "卡密库存不足--\"月卡\"剩余3个\r\nSubject: x\\ 请尽快补充卡密,否则买家付款后将无法自动发货,订单会积压";
  {
    alerts::AlertDispatcher dispatcher(mail_through(sink), "秘密 pass", log.sink(), kQuickRetries);
    dispatcher.post({"low_stock", text, "2026-12-13T09:05:07+08:00", "测试店铺"});
    ASSERT_TRUE(varnel::testing::eventually([&] { return !sink.message(1).empty(); }));
  }
  const std::string got = sink.message(1);
  const std::string head = got.substr(0, got.find("\n\n") + 1);
  const std::string body = got.substr(got.find("\n\n") + 2);
  EXPECT_NE(head.find("mail from: shop@example.com\nrcpt to: a@example.com,b@example.com\n"), std::string::npos)
      << head;
  EXPECT_NE(head.find("\nfrom: shop@example.com\nto: a@example.com, b@example.com\n"), std::string::npos) << head;
  // The subject is cut to 60 characters; the line break is shown escaped, there and in the body.
  EXPECT_NE(head.find("\nsubject: Varnel提醒: 卡密库存不足--\"月卡\"剩余3个\\r\\nSubject: x\\ "
                      "请尽快补充卡密,否则买家付款后将无法…\n"),
            std::string::npos)
      << head;
  EXPECT_EQ(head.find("\ndate: \n"), std::string::npos) << head;
  EXPECT_EQ(head.find("\nmessage-id: \n"), std::string::npos) << head;
  EXPECT_EQ(body,
            "卡密库存不足--\"月卡\"剩余3个\\r\\nSubject: x\\ 请尽快补充卡密,否则买家付款后将无法自动发货,订单会积压"
            "\r\n\r\n事件: low_stock\r\n店铺: 测试店铺\r\n时间: 2026-12-13T09:05:07+08:00\r\n");
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

TEST(AlertMail, ARefusedLoginIsLoggedOnceAfterTheLastTry) {
  varnel::testing::SmtpSink sink("shop", "right");
  ASSERT_EQ(sink.failure(), "");
  varnel::testing::SharedLog log;
  {
    alerts::AlertDispatcher dispatcher(mail_through(sink), "wrong", log.sink(), kQuickRetries);
    dispatcher.post({"session_lost", "淘宝登录已失效", "2026-12-13T09:05:07+08:00", "测试店铺"});
    ASSERT_TRUE(varnel::testing::eventually([&] { return !log.lines().empty(); }));
  }
  EXPECT_EQ(log.lines(), std::vector<std::string>{"提醒发送失败--邮件--登录被拒绝"});
  EXPECT_EQ(sink.message(1), "");
}
