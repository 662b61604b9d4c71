// The simulated platform over real HTTP, with requests built by hand where the client would never send them.

#include "sandbox/open_api/open_api_sandbox.h"

#include "manual_wall_clock.h"
#include "market/http_engine.h"
#include "market/open_api/top_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace varnel::sandbox::open_api {
namespace {

using market::open_api::SignMethod;
using market::open_api::TopParams;
using testing::ManualWallClock;

class OpenApiSandboxTest : public ::testing::Test {
 protected:
  OpenApiSandboxTest() : platform_({}, clock_.clock()) {}

  TopParams sign(const std::string& method, const TopParams& call) const {
    const auto& c = platform_.config();
    return market::open_api::signed_params(method, call, {c.app_key, c.secret, c.session}, SignMethod::hmac_sha256,
                                           clock_.now());
  }

  QJsonObject post(const TopParams& params) const {
    market::HttpOptions options;
    options.method = "POST";
    options.body = market::open_api::form_body(params);
    Timing timing;
    timing.http_timeout_ms = 2000;
    const std::string answer = market::http_request(platform_.gateway(), options, timing);
    return QJsonDocument::fromJson(QByteArray::fromStdString(answer)).object();
  }

  QJsonObject call(const std::string& method, const TopParams& params) const { return post(sign(method, params)); }

  static int error_code(const QJsonObject& answer) {
    return answer.value("error_response").toObject().value("code").toInt();
  }

  ManualWallClock clock_;
  OpenApiSandbox platform_;
};

TEST_F(OpenApiSandboxTest, ATamperedRequestIsRefusedWith25AndDoesNothing) {
  ASSERT_TRUE(platform_.running());
  const std::string tid = platform_.pay("buyer", {{"月卡", 1}});
  const std::string other = platform_.pay("buyer", {{"月卡", 1}});
  TopParams params = sign("taobao.logistics.dummy.send", {{"tid", tid}});
  params["tid"] = other;
  EXPECT_EQ(error_code(post(params)), 25);
  EXPECT_TRUE(platform_.shipped().empty());
  params["tid"] = tid;
  EXPECT_TRUE(post(params).contains("logistics_dummy_send_response"));
  EXPECT_EQ(platform_.shipped(), std::vector<std::string>{tid});
}

TEST_F(OpenApiSandboxTest, EachCallChecksItsOwnParameters) {
  const struct {
    const char* method;
    TopParams params;
    int code;
  } cases[] = {
      {"taobao.trade.fullinfo.get", {{"fields", "tid"}}, 40},
      {"taobao.trade.fullinfo.get", {{"tid", "1"}}, 40},
      {"taobao.trades.sold.get", {{"page_size", "20"}}, 40},
      {"taobao.trades.sold.get", {{"fields", "tid"}, {"page_size", "101"}}, 41},
      {"taobao.trades.sold.get", {{"fields", "tid"}, {"page_no", "0"}}, 41},
      {"taobao.logistics.dummy.send", {}, 40},
      {"taobao.tmc.messages.consume", {{"quantity", "-1"}}, 41},
      {"taobao.tmc.messages.confirm", {}, 40},
      {"taobao.item.delete", {{"num_iid", "1"}}, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(error_code(call(c.method, c.params)), c.code);
  }
}

TEST_F(OpenApiSandboxTest, SessionIsRequiredAndCanExpire) {
  const auto& config = platform_.config();
  const TopParams no_session = market::open_api::signed_params(
      "taobao.tmc.user.permit", {}, {config.app_key, config.secret, ""}, SignMethod::md5, clock_.now());
  EXPECT_EQ(error_code(post(no_session)), 26);
  EXPECT_EQ(error_code(call("taobao.tmc.user.permit", {})), 0);
  platform_.expire_session();
  const QJsonObject expired = call("taobao.tmc.user.permit", {});
  EXPECT_EQ(error_code(expired), 27);
  EXPECT_EQ(expired.value("error_response").toObject().value("sub_code").toString(), "invalid-sessionkey");
}

TEST_F(OpenApiSandboxTest, CallLimitLetsTheGivenCallsThroughUntilLifted) {
  platform_.set_call_limit(2);
  EXPECT_EQ(error_code(call("taobao.tmc.user.permit", {})), 0);
  EXPECT_EQ(error_code(call("taobao.tmc.user.permit", {})), 0);
  EXPECT_EQ(error_code(call("taobao.tmc.user.permit", {})), 7);
  platform_.set_call_limit(std::nullopt);
  EXPECT_EQ(error_code(call("taobao.tmc.user.permit", {})), 0);
}

TEST_F(OpenApiSandboxTest, OnlyTheAskedFieldsAreAnswered) {
  const std::string tid = platform_.pay("buyer", {{"月卡", 2}});
  const QJsonObject trade = call("taobao.trade.fullinfo.get", {{"tid", tid}, {"fields", "tid,orders.num"}})
                                .value("trade_fullinfo_get_response")
                                .toObject()
                                .value("trade")
                                .toObject();
  EXPECT_EQ(trade.keys(), (QStringList{"orders", "tid"}));
  const QJsonObject order = trade.value("orders").toObject().value("order").toArray().at(0).toObject();
  EXPECT_EQ(order.keys(), QStringList{"num"});
  EXPECT_EQ(order.value("num").toInt(), 2);
}

TEST_F(OpenApiSandboxTest, ATradeWhoseEveryOrderIsRefundedClosesAndLeavesTheWaitingList) {
  const std::string tid = platform_.pay("buyer", {{"月卡", 1}, {"周卡", 1}});
  EXPECT_FALSE(platform_.refund(tid, 2, "SUCCESS"));
  EXPECT_FALSE(platform_.refund("404", 0, "SUCCESS"));
  ASSERT_TRUE(platform_.refund(tid, 0, "SUCCESS"));
  EXPECT_EQ(platform_.trade(tid)->status, "WAIT_SELLER_SEND_GOODS");
  ASSERT_TRUE(platform_.refund(tid, 1, "SUCCESS"));
  EXPECT_EQ(platform_.trade(tid)->status, "TRADE_CLOSED");
  const QJsonObject page = call("taobao.trades.sold.get",
                                {{"status", "WAIT_SELLER_SEND_GOODS"}, {"fields", "tid"}, {"use_has_next", "true"}})
                               .value("trades_sold_get_response")
                               .toObject();
  EXPECT_FALSE(page.contains("trades"));
  EXPECT_FALSE(page.value("has_next").toBool(true));
}

}  // namespace
}  // namespace varnel::sandbox::open_api
