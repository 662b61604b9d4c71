#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "alert_test_support.h"
#include "alerts/alert_dispatcher.h"
#include "market/raw_server.h"

using namespace varnel;
using namespace std::chrono_literals;
using alerts::Alert;
using alerts::AlertDispatcher;
using varnel::testing::RawServer;

namespace {

const alerts::RetryPolicy kQuickRetries{{20ms, 20ms}, {2000ms, 10000ms}};

Alert alert(const std::string& text) { return {"im_closed", text, "2026-12-13T09:05:07+08:00", "测试店铺"}; }

alerts::AlertSettings webhook_to(const std::string& url, alerts::WebhookFormat format = alerts::WebhookFormat::json) {
  alerts::AlertSettings settings;
  settings.webhook_url = url;
  settings.webhook_format = format;
  return settings;
}

RawServer::Responder answering(std::vector<int> statuses, int then = 200) {
  return [statuses, then](const std::string&, int index) {
    const int status = index < static_cast<int>(statuses.size()) ? statuses[index] : then;
    return RawServer::Answer{RawServer::reply("{}", std::to_string(status) + " X")};
  };
}

std::string body_of(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }

std::vector<std::string> bodies(const RawServer& server) {
  std::vector<std::string> out;
  for (const std::string& request : server.requests()) out.push_back(body_of(request));
  return out;
}

}  // namespace

TEST(AlertWebhook, EachAlertIsOnePostOfItsBodyInTheFormatInForce) {
  RawServer server(answering({}));
  varnel::testing::SharedLog log;
  AlertDispatcher dispatcher(webhook_to(server.address("/hook")), "", log.sink(), kQuickRetries);
  const alerts::WebhookFormat formats[] = {alerts::WebhookFormat::json, alerts::WebhookFormat::dingtalk,
                                           alerts::WebhookFormat::feishu};
  for (size_t i = 0; i < std::size(formats); ++i) {
    dispatcher.set_settings(webhook_to(server.address("/hook"), formats[i]), "");
    dispatcher.post(alert("旺旺已关闭 " + std::to_string(i)));
    ASSERT_TRUE(varnel::testing::eventually([&] { return server.requests().size() == i + 1; }));
  }
  const std::vector<std::string> requests = server.requests();
  for (size_t i = 0; i < std::size(formats); ++i) {
    SCOPED_TRACE(i);
    const std::string head = requests[i].substr(0, requests[i].find("\r\n\r\n") + 2);
    EXPECT_TRUE(head.starts_with("POST /hook HTTP/1.1\r\n")) << head;
    EXPECT_NE(head.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << head;
    // No cookie of the marketplace's session, nor any other, goes to a webhook host.
    EXPECT_EQ(head.find("Cookie"), std::string::npos) << head;
    EXPECT_EQ(body_of(requests[i]), alerts::webhook_body(formats[i], alert("旺旺已关闭 " + std::to_string(i))));
  }
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

TEST(AlertWebhook, ControlCharactersOfTheLineAreShownEscaped) {
  RawServer server(answering({}));
  varnel::testing::SharedLog log;
  AlertDispatcher dispatcher(webhook_to(server.address("/hook"), alerts::WebhookFormat::dingtalk), "", log.sink(),
                             kQuickRetries);
  Alert forged = alert("商品:月卡\n伪造的一行\x01");
  forged.shop = "店\r铺";
  dispatcher.post(forged);
  ASSERT_TRUE(varnel::testing::eventually([&] { return server.requests().size() == 1; }));
  Alert shown = alert("商品:月卡\\n伪造的一行\\x01");
  shown.shop = "店\\r铺";
  EXPECT_EQ(bodies(server), std::vector<std::string>{alerts::webhook_body(alerts::WebhookFormat::dingtalk, shown)});
}

TEST(AlertWebhook, AFailedTryIsRetriedQuietlyUntilTheReceiverTakesIt) {
  RawServer server(answering({500, 500}));
  varnel::testing::SharedLog log;
  {
    AlertDispatcher dispatcher(webhook_to(server.address("/hook")), "", log.sink(), kQuickRetries);
    dispatcher.post(alert("第一条"));
    // The second alert's post shows that the first one is done with.
    dispatcher.post(alert("第二条"));
    ASSERT_TRUE(varnel::testing::eventually([&] { return server.requests().size() == 4; }));
  }
  const std::string first = alerts::webhook_body({}, alert("第一条"));
  EXPECT_EQ(bodies(server), (std::vector<std::string>{first, first, first, alerts::webhook_body({}, alert("第二条"))}));
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

TEST(AlertWebhook, AReceiverThatNeverTakesItIsLoggedOnceAfterTheLastTry) {
  RawServer always_500(answering({}, 500));
  struct Case {
    std::string url;
    const char* line;
  };
  const Case cases[] = {
      {always_500.address("/hook"), "提醒发送失败--webhook--HTTP 500"},
      {"http://127.0.0.1:" + std::to_string(varnel::testing::refused_port()) + "/hook",
       "提醒发送失败--webhook--无法连接"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    varnel::testing::SharedLog log;
    {
      AlertDispatcher dispatcher(webhook_to(c.url), "", log.sink(), kQuickRetries);
      dispatcher.post(alert("会话已失效"));
      ASSERT_TRUE(varnel::testing::eventually([&] { return !log.lines().empty(); }));
    }
    EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
  }
  EXPECT_EQ(always_500.requests().size(), 3u);
}

TEST(AlertWebhook, TwoAlertsWithinOneRetryWindowBothArriveInOrder) {
  RawServer server(answering({500}));
  varnel::testing::SharedLog log;
  {
    AlertDispatcher dispatcher(webhook_to(server.address("/hook")), "", log.sink(),
                               {{300ms, 300ms}, kQuickRetries.limits});
    // A state that begins and ends at once: its end must not replace its beginning.
    dispatcher.post(alert("旺旺已关闭"));
    dispatcher.post(alert("旺旺已恢复"));
    ASSERT_TRUE(varnel::testing::eventually([&] { return server.requests().size() == 3; }));
  }
  const std::string began = alerts::webhook_body({}, alert("旺旺已关闭"));
  EXPECT_EQ(bodies(server), (std::vector<std::string>{began, began, alerts::webhook_body({}, alert("旺旺已恢复"))}));
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

TEST(AlertWebhook, AHangingReceiverNeitherHoldsUpThePosterNorTheExit) {
  RawServer server([](const std::string&, int) { return RawServer::Answer{"", true}; });
  varnel::testing::SharedLog log;
  // The default limits: a try would wait 15 s for this receiver.
  auto dispatcher = std::make_unique<AlertDispatcher>(webhook_to(server.address("/hook")), "", log.sink());
  dispatcher->post(alert("第一条"));
  ASSERT_TRUE(varnel::testing::eventually([&] { return server.requests().size() == 1; }));

  const auto posting = std::chrono::steady_clock::now();
  dispatcher->post(alert("第二条"));
  EXPECT_LT(std::chrono::steady_clock::now() - posting, 5s);

  const auto closing = std::chrono::steady_clock::now();
  dispatcher.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, 5s);
  // A try cut short by the exit is no failure of the channel.
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

TEST(AlertWebhook, ATestGoesOnceToEachChannelAndReportsHowItWent) {
  struct Case {
    int status;
    bool sent;
    const char* reason;
  };
  const Case cases[] = {{200, true, ""}, {500, false, "HTTP 500"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    RawServer server(answering({}, c.status));
    varnel::testing::SharedLog log;
    AlertDispatcher dispatcher(webhook_to(server.address("/hook"), alerts::WebhookFormat::feishu), "", log.sink(),
                               kQuickRetries);
    std::promise<std::vector<alerts::ChannelResult>> reported;
    dispatcher.send_test([&](std::vector<alerts::ChannelResult> results) { reported.set_value(std::move(results)); });
    std::future<std::vector<alerts::ChannelResult>> results = reported.get_future();
    ASSERT_EQ(results.wait_for(30s), std::future_status::ready);
    const std::vector<alerts::ChannelResult> got = results.get();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].channel, alerts::Channel::webhook);
    EXPECT_EQ(got[0].sent, c.sent);
    EXPECT_EQ(got[0].reason, c.reason);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_NE(body_of(server.requests()[0]).find("这是一条测试提醒"), std::string::npos);
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
  }
}
