// The client against the simulated open platform over loopback: every call, every error class.

#include "market/open_api/open_api_client.h"

#include "manual_wall_clock.h"
#include "market_test_support.h"
#include "raw_server.h"
#include "sandbox/open_api/open_api_sandbox.h"

#include <gtest/gtest.h>

#include <set>

namespace varnel::market::open_api {
namespace {

using sandbox::open_api::OpenApiSandbox;
using sandbox::open_api::OpenApiSandboxConfig;
using sandbox::open_api::SimItem;
using testing::ManualWallClock;

class OpenApiClientTest : public ::testing::Test {
 protected:
  OpenApiClientTest() : platform_(platform_config(), clock_.clock()) {}

  static OpenApiSandboxConfig platform_config() {
    OpenApiSandboxConfig config;
    config.redelivery_delay = std::chrono::seconds(30);
    return config;
  }

  OpenApiConfig client_config(SignMethod method = SignMethod::hmac_sha256) const {
    const auto& c = platform_.config();
    return {platform_.gateway(), {c.app_key, c.secret, c.session}, method, {}};
  }

  OpenApiClient client(OpenApiConfig config) {
    return OpenApiClient(
        std::move(config), testing::fast_timing(), [this](const std::string& line) { log_.push_back(line); },
        clock_.clock());
  }
  OpenApiClient client() { return client(client_config()); }

  ManualWallClock clock_;
  OpenApiSandbox platform_;
  std::vector<std::string> log_;
};

TEST_F(OpenApiClientTest, WaitingTradesComeFromEveryPageAndOnlyWaitingOnes) {
  ASSERT_TRUE(platform_.running());
  std::set<std::string> paid;
  for (int i = 0; i < 230; ++i) paid.insert(platform_.pay("buyer" + std::to_string(i), {{"月卡", 1}}));
  const std::string shipped = *paid.begin();
  OpenApiClient api = client();
  ASSERT_TRUE(api.dummy_send(shipped).ok());
  paid.erase(shipped);

  const TopOutcome<TradesPage> trades = api.waiting_trades();
  ASSERT_TRUE(trades.ok()) << trades.error.msg;
  std::set<std::string> listed;
  for (const TopTrade& t : trades.value->trades) listed.insert(t.tid);
  EXPECT_EQ(trades.value->trades.size(), listed.size());
  EXPECT_EQ(listed, paid);

  std::vector<std::string> pages;
  for (const auto& call : platform_.calls()) {
    if (call.at("method") == "taobao.trades.sold.get") pages.push_back(call.at("page_no") + "/" + call.at("page_size"));
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"1/100", "2/100", "3/100"}));
}

TEST_F(OpenApiClientTest, TradeShowsEveryOrderWithItsUnitsAndTheSimulatorsPayTime) {
  const std::string tid = platform_.pay("买家 & 朋友", {{"月卡 = 30天", 3}, {"周卡", 1}});
  const TopOutcome<TopTrade> trade = client().trade(tid);
  ASSERT_TRUE(trade.ok()) << trade.error.msg;
  EXPECT_EQ(trade.value->tid, tid);
  EXPECT_EQ(trade.value->status, "WAIT_SELLER_SEND_GOODS");
  EXPECT_EQ(trade.value->buyer_nick, "买家 & 朋友");
  EXPECT_EQ(trade.value->pay_time, top_timestamp(platform_.trade(tid)->paid));
  ASSERT_EQ(trade.value->orders.size(), 2u);
  EXPECT_EQ(trade.value->orders[0].title, "月卡 = 30天");
  EXPECT_EQ(trade.value->orders[0].num, 3);
  EXPECT_EQ(trade.value->orders[0].refund_status, "NO_REFUND");
  EXPECT_EQ(trade.value->orders[1].num, 1);
  EXPECT_EQ(trade.value->orders[0].oid, platform_.trade(tid)->orders[0].oid);
}

TEST_F(OpenApiClientTest, ARefundIsSeenAndTheRefundingTradeIsNotShipped) {
  const std::string tid = platform_.pay("buyer", {{"月卡", 1}, {"周卡", 2}});
  ASSERT_TRUE(platform_.refund(tid, 1));
  OpenApiClient api = client();
  const TopOutcome<TopTrade> trade = api.trade(tid);
  ASSERT_TRUE(trade.ok());
  EXPECT_EQ(trade.value->orders[0].refund_status, "NO_REFUND");
  EXPECT_EQ(trade.value->orders[1].refund_status, "WAIT_SELLER_AGREE");

  const TopOutcome<bool> sent = api.dummy_send(tid);
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error.kind, TopErrorKind::refused);
  EXPECT_TRUE(platform_.shipped().empty());
}

TEST_F(OpenApiClientTest, DummySendShipsOnceAtTheSimulatorsTime) {
  const std::string tid = platform_.pay("buyer", {{"月卡", 1}});
  clock_.advance(std::chrono::seconds(7));
  OpenApiClient api = client();
  const TopOutcome<bool> sent = api.dummy_send(tid);
  ASSERT_TRUE(sent.ok()) << sent.error.msg;
  EXPECT_TRUE(*sent.value);
  EXPECT_EQ(platform_.shipped(), std::vector<std::string>{tid});
  EXPECT_EQ(*platform_.trade(tid)->shipped - platform_.trade(tid)->paid, std::chrono::seconds(7));
  EXPECT_EQ(api.trade(tid).value->status, "WAIT_BUYER_CONFIRM_GOODS");

  const TopOutcome<bool> again = api.dummy_send(tid);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error.kind, TopErrorKind::refused);
  EXPECT_EQ(again.error.code, 15);
  EXPECT_EQ(platform_.shipped().size(), 1u);
}

TEST_F(OpenApiClientTest, PaymentMessagesAreConsumedConfirmedAndRedeliveredWhenNotConfirmed) {
  OpenApiClient api = client();
  platform_.pay("before-permit", {{"月卡", 1}});
  ASSERT_TRUE(api.permit_messages().ok());
  const std::string a = platform_.pay("a", {{"月卡", 1}});
  const std::string b = platform_.pay("b", {{"月卡", 1}});
  const std::string c = platform_.pay("c", {{"月卡", 1}});

  const auto first = api.consume_messages(2);
  ASSERT_TRUE(first.ok()) << first.error.msg;
  ASSERT_EQ(first.value->size(), 2u);
  EXPECT_EQ((*first.value)[0].tid, a);
  EXPECT_EQ((*first.value)[0].buyer_nick, "a");
  EXPECT_EQ((*first.value)[0].topic, kTradeBuyerPayTopic);
  EXPECT_EQ((*first.value)[1].tid, b);
  const auto second = api.consume_messages(10);
  ASSERT_TRUE(second.ok());
  ASSERT_EQ(second.value->size(), 1u);
  EXPECT_EQ((*second.value)[0].tid, c);

  ASSERT_TRUE(api.confirm_messages({(*first.value)[0].id, (*first.value)[1].id}).ok());
  EXPECT_TRUE(api.consume_messages(10).value->empty());  // c is handed out, not yet due again
  clock_.advance(std::chrono::seconds(31));
  const auto redelivered = api.consume_messages(10);
  ASSERT_TRUE(redelivered.ok());
  ASSERT_EQ(redelivered.value->size(), 1u);
  EXPECT_EQ((*redelivered.value)[0].id, (*second.value)[0].id);
  ASSERT_TRUE(api.confirm_messages({(*redelivered.value)[0].id}).ok());
  EXPECT_EQ(platform_.queued_messages(), 0u);
}

struct FaultCase {
  const char* name;
  std::function<void(OpenApiSandbox&, OpenApiConfig&)> provoke;
  TopErrorKind kind;
  int code;
};

TEST_F(OpenApiClientTest, EachPlatformErrorIsClassifiedAndChangesNothing) {
  const FaultCase cases[] = {
      {"expired session", [](OpenApiSandbox& p, OpenApiConfig&) { p.expire_session(); }, TopErrorKind::auth_expired,
       27},
      {"call limit", [](OpenApiSandbox& p, OpenApiConfig&) { p.set_call_limit(0); }, TopErrorKind::call_limit, 7},
      {"wrong secret", [](OpenApiSandbox&, OpenApiConfig& c) { c.credentials.secret += "x"; },
       TopErrorKind::bad_signature, 25},
      {"isp fault", [](OpenApiSandbox& p, OpenApiConfig&) { p.inject_isp_fault(1); }, TopErrorKind::retry_later, 15},
      {"clock an hour off", [](OpenApiSandbox&, OpenApiConfig&) {}, TopErrorKind::refused, 31},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenApiSandbox platform(platform_config(), clock_.clock());
    const std::string tid = platform.pay("buyer", {{"月卡", 1}});
    OpenApiConfig config = client_config();
    config.gateway = platform.gateway();
    c.provoke(platform, config);
    ManualWallClock client_clock(clock_.now());
    if (c.code == 31) client_clock.advance(std::chrono::hours(1));
    OpenApiClient api(
        config, testing::fast_timing(), [this](const std::string& l) { log_.push_back(l); }, client_clock.clock());
    const TopOutcome<bool> sent = api.dummy_send(tid);
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error.kind, c.kind);
    EXPECT_EQ(sent.error.code, c.code);
    EXPECT_TRUE(platform.shipped().empty());
    EXPECT_EQ(log_.back(), std::string("开放平台 taobao.logistics.dummy.send: ") + error_kind_name(c.kind) + " " +
                               std::to_string(c.code) + (sent.error.sub_code.empty() ? "" : " " + sent.error.sub_code));
  }
}

TEST_F(OpenApiClientTest, AnIspFaultPassesAndTheNextCallWorks) {
  const std::string tid = platform_.pay("buyer", {{"月卡", 1}});
  platform_.inject_isp_fault(1);
  OpenApiClient api = client();
  EXPECT_EQ(api.trade(tid).error.kind, TopErrorKind::retry_later);
  EXPECT_TRUE(api.trade(tid).ok());
}

TEST_F(OpenApiClientTest, AnAnswerThatIsNotJsonIsUnreadable) {
  testing::RawServer server([](const std::string&, int) {
    return testing::RawServer::Answer{testing::RawServer::reply("<html>网关错误</html>")};
  });
  OpenApiConfig config = client_config();
  config.gateway = server.address("/router/rest");
  const TopOutcome<TradesPage> trades = client(config).waiting_trades();
  ASSERT_FALSE(trades.ok());
  EXPECT_EQ(trades.error.kind, TopErrorKind::unreadable);
}

TEST_F(OpenApiClientTest, ARedirectIsAFailedCallAndTheSessionGoesNowhereElse) {
  const std::string tid = platform_.pay("buyer", {{"月卡", 1}});
  // A lying gateway sends the signed call on to another host (here the real simulator, which would answer).
  const std::string elsewhere = platform_.gateway();
  testing::RawServer server([&](const std::string&, int) {
    return testing::RawServer::Answer{
        testing::RawServer::reply("", "307 Temporary Redirect", "Location: " + elsewhere + "\r\n")};
  });
  OpenApiConfig config = client_config();
  config.gateway = server.address("/router/rest");
  const TopOutcome<TopTrade> trade = client(config).trade(tid);
  ASSERT_FALSE(trade.ok());
  EXPECT_EQ(trade.error.kind, TopErrorKind::unreadable);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(platform_.calls().empty());
  EXPECT_EQ(log_, std::vector<std::string>{
                      "开放平台 taobao.trade.fullinfo.get: unreadable (redirect HTTP 307 not followed)"});
}

TEST_F(OpenApiClientTest, AnHttpStatusOtherThan200IsAFailureWhateverTheBodySays) {
  for (const char* status : {"500 Internal Server Error", "302 Found", "404 Not Found"}) {
    testing::RawServer server([&](const std::string&, int) {
      return testing::RawServer::Answer{
          testing::RawServer::reply(R"({"logistics_dummy_send_response":{"shipping":{"is_success":true}}})", status)};
    });
    OpenApiConfig config = client_config();
    config.gateway = server.address("/router/rest");
    const TopOutcome<bool> sent = client(config).dummy_send("1");
    ASSERT_FALSE(sent.ok()) << status;
    EXPECT_EQ(sent.error.kind, TopErrorKind::unreadable) << status;
  }
}

TEST_F(OpenApiClientTest, ADeadPortIsNoAnswer) {
  OpenApiConfig config = client_config();
  config.gateway = "http://127.0.0.1:" + std::to_string(testing::refused_port()) + "/router/rest";
  const TopOutcome<bool> sent = client(config).dummy_send("1");
  ASSERT_FALSE(sent.ok());
  EXPECT_EQ(sent.error.kind, TopErrorKind::no_answer);
  EXPECT_EQ(log_, std::vector<std::string>{"开放平台 taobao.logistics.dummy.send: no_answer"});
}

TEST_F(OpenApiClientTest, EverySignMethodIsAcceptedByThePlatform) {
  const std::string tid = platform_.pay("buyer", {{"月卡", 1}});
  for (SignMethod method : {SignMethod::md5, SignMethod::hmac, SignMethod::hmac_sha256}) {
    SCOPED_TRACE(sign_method_name(method));
    const TopOutcome<TopTrade> trade = client(client_config(method)).trade(tid);
    EXPECT_TRUE(trade.ok()) << trade.error.code << " " << trade.error.msg;
  }
}

TEST_F(OpenApiClientTest, OnlyAFailedCallWritesALineNamingTheCallButNeverTheSecretSessionOrSignature) {
  OpenApiClient api = client();
  api.permit_messages();
  const std::string tid = platform_.pay("buyer", {{"月卡", 1}});
  api.waiting_trades();
  api.trade(tid);
  api.dummy_send(tid);
  api.consume_messages(5);
  api.consume_messages(5);
  platform_.expire_session();
  api.trade(tid);
  EXPECT_EQ(log_, std::vector<std::string>{"开放平台 taobao.trade.fullinfo.get: auth_expired 27 invalid-sessionkey"});
  std::vector<std::string> hidden = {platform_.config().secret, platform_.config().session};
  for (const auto& call : platform_.calls()) hidden.push_back(call.at("sign"));
  for (const std::string& line : log_) {
    for (const std::string& secret : hidden) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace varnel::market::open_api
