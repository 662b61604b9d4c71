// The engine on the open platform's channel, chosen by the settings file, against the simulated platform over
// loopback: payments pushed and caught up, refunds, and the platform's errors that stop or hold delivery.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <future>

#include "delivery/channel_choice.h"
#include "delivery/delivery_log.h"
#include "delivery/delivery_settings.h"
#include "delivery/open_api_channel.h"
#include "delivery_fixture.h"
#include "sandbox/open_api/open_api_sandbox.h"
#include "store/db_settings.h"

namespace varnel::testing {
namespace {

using delivery::TimerId;
using delivery::ToggleResult;
using Lines = std::vector<std::string>;

class OpenApiDeliveryTest : public DeliveryTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform->running());
    settings_file = delivery::settings_file(dir.path());
    std::ofstream(settings_file) << "[marketplace]\nchannel = open_api\n[delivery]\nim_wait_ms = 100\n";
    endpoints.open_api_gateway = platform->gateway();
    endpoints.open_api_app_key = platform->config().app_key;
    DeliveryTest::SetUp();
    set_secrets(platform->config().secret);
  }

  void set_secrets(const std::string& secret) {
    ASSERT_TRUE(store::write_secret(db, delivery::kOpenApiSecretSetting, secret));
    ASSERT_TRUE(store::write_secret(db, delivery::kOpenApiSessionSetting, platform->config().session));
  }
  // A start as the button makes it, without the marketplace's web login; the first passes run to their end.
  ToggleResult start() {
    const ToggleResult result = engine->toggle_delivery(false);
    engine->wait_for_workers();
    return result;
  }
  // A started engine, and a trade paid whose shipping call the platform left unanswered (and did not carry out).
  std::string shipped_without_answer() {
    // Calls given up within a fraction of a second, as the real limits would after seconds.
    timing.http_timeout_ms = 300;
    remake_engine();
    EXPECT_EQ(start(), ToggleResult::started);
    const std::string tid = platform->pay("买家甲", {{"月卡", 1}});
    platform->silence_shipping(tid);
    advance(delivery::kPushPullMs);
    advance(5000);
    EXPECT_TRUE(logged(delivery::log_line::consign_unanswered(PassMode::queue, tid)));
    return tid;
  }
  size_t calls_of(const std::string& method) {
    const auto calls = platform->calls();
    return std::ranges::count_if(calls, [&](const auto& call) { return call.at("method") == method; });
  }
  bool logged(const std::string& line) {
    const Lines lines = log();
    return std::ranges::find(lines, line) != lines.end();
  }

  std::unique_ptr<sandbox::open_api::OpenApiSandbox> platform = std::make_unique<sandbox::open_api::OpenApiSandbox>();
};

TEST_F(OpenApiDeliveryTest, PaidBeforeTheStartIsCaughtUpAndPaidAfterIsPushedAndDeliveredAtOnce) {
  add_keys("月卡", "m", 2);
  const std::string before = platform->pay("买家甲", {{"月卡", 1}});
  ASSERT_EQ(start(), ToggleResult::started);
  EXPECT_EQ(timers.due(TimerId::detection), delivery::kPushPullMs);

  const std::string pushed = platform->pay("买家乙", {{"月卡", 1}});
  advance(delivery::kPushPullMs);
  // Pulled, queued and acknowledged; both delivered within a delivery period.
  EXPECT_EQ(platform->queued_messages(), 0u);
  advance(5000);
  EXPECT_EQ(platform->shipped(), (Lines{before, pushed}));
  EXPECT_EQ(client.transcript(), (Lines{transcript_line("买家甲", "m1"), transcript_line("买家乙", "m2")}));
  EXPECT_EQ(sales().size(), 2u);
  EXPECT_TRUE(logged(delivery::log_line::detected(pushed)));
  EXPECT_EQ(calls_of("taobao.tmc.messages.confirm"), 1u);
  EXPECT_EQ(calls_of("taobao.tmc.user.permit"), 1u);
  // The whole listing only at the detection period; the pushes every pull.
  EXPECT_EQ(calls_of("taobao.trades.sold.get"), 1u);
}

TEST_F(OpenApiDeliveryTest, ATradeOfThreeUnitsIsPushedAndTakesThreeKeysInOneMessage) {
  add_keys("月卡", "m", 3);
  ASSERT_EQ(start(), ToggleResult::started);
  // Two orders of the trade name the same item: three units in all.
  const std::string tid = platform->pay("买家甲", {{"月卡", 2}, {"月卡", 1}});
  advance(delivery::kPushPullMs);
  advance(5000);
  EXPECT_EQ(platform->shipped(), Lines{tid});
  EXPECT_EQ(client.transcript(), Lines{message_line("买家甲", {"m1", "m2", "m3"})});
  EXPECT_EQ(sales().size(), 3u);
  for (const char* key : {"m1", "m2", "m3"}) EXPECT_EQ(used_flag(key), "是") << key;
}

TEST_F(OpenApiDeliveryTest, ARefundBeforeShippingLeavesTheKeyUnused) {
  add_keys("月卡", "m", 1);
  ASSERT_EQ(start(), ToggleResult::started);
  const std::string tid = platform->pay("买家甲", {{"月卡", 1}});
  // Paid and refunded before the next pull: never queued, its message acknowledged all the same.
  platform->refund(tid, 0);
  advance(delivery::kPushPullMs);
  EXPECT_TRUE(engine->queue().rows().empty());
  EXPECT_EQ(platform->queued_messages(), 0u);

  // Refunded after it was queued: it leaves the queue unshipped when its turn comes.
  const std::string later = platform->pay("买家乙", {{"月卡", 1}});
  advance(delivery::kPushPullMs - 1);
  timers.clear_arms();
  engine->detection_pass();
  ASSERT_EQ(numbers(engine->queue()), Lines{later});
  platform->refund(later, 0);
  engine->delivery_pass(delivery::PassMode::queue);
  EXPECT_TRUE(engine->queue().rows().empty());
  EXPECT_TRUE(platform->shipped().empty());
  EXPECT_EQ(used_flag("m1"), "否");
  EXPECT_TRUE(sales().empty());
  EXPECT_TRUE(client.transcript().empty());
}

TEST_F(OpenApiDeliveryTest, AnAuthorisationGoneOrAWrongSecretPausesDeliveryWithItsReason) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string reason;
  };
  const std::string app_key = platform->config().app_key;
  const Case cases[] = {
      {"expired", [this] { platform->expire_session(); }, delivery::kAuthorisationLost},
      {"wrong secret", [this] { set_secrets("not-the-secret"); },
       "开放平台拒绝了签名,请核对App Key " + app_key + " 的App Secret!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    paused_calls = 0;
    ASSERT_EQ(start(), ToggleResult::started);
    EXPECT_FALSE(state.running);
    EXPECT_EQ(paused_calls, 1);
    EXPECT_TRUE(logged(delivery::log_line::paused_itself(c.reason)));
    EXPECT_TRUE(engine->health().is_open(delivery::HealthState::delivery_paused));
    EXPECT_FALSE(timers.armed(TimerId::detection));
    // The next case on a platform of its own.
    set_secrets(platform->config().secret);
    platform = std::make_unique<sandbox::open_api::OpenApiSandbox>();
    endpoints.open_api_gateway = platform->gateway();
    remake_engine();
  }
}

TEST_F(OpenApiDeliveryTest, ACallLimitHoldsTheCallsBackWithoutPausing) {
  ASSERT_EQ(start(), ToggleResult::started);
  platform->set_call_limit(0);
  advance(delivery::kPushPullMs);
  const size_t calls = platform->calls().size();
  advance(delivery::kPushPullMs);
  // Held back: the platform hears nothing more for now, and delivery goes on.
  EXPECT_EQ(platform->calls().size(), calls);
  EXPECT_TRUE(state.running);
  EXPECT_TRUE(timers.armed(TimerId::detection));
}

TEST_F(OpenApiDeliveryTest, AShippingCallNeverAnsweredHoldsUpNoOtherOrder) {
  add_keys("月卡", "m", 11);
  const std::string silent = shipped_without_answer();

  Lines others;
  for (int i = 0; i < 10; ++i) {
    others.push_back(platform->pay("买家" + std::to_string(i), {{"月卡", 1}}));
    advance(delivery::kPushPullMs);
  }
  for (int i = 0; i < 10; ++i) advance(5000);
  // Each in its turn, the silent one asked again only after a resend period.
  EXPECT_EQ(platform->shipped(), others);
  EXPECT_EQ(sales().size(), 10u);
  EXPECT_EQ(calls_of("taobao.logistics.dummy.send"), 11u);
  EXPECT_EQ(platform->trade(silent)->status, "WAIT_SELLER_SEND_GOODS");
}

TEST_F(OpenApiDeliveryTest, AnEndlessListingIsReadToItsCapItsOrdersDeliveredAndTheOperatorToldOnce) {
  add_keys("月卡", "m", 1);
  const std::string tid = platform->pay("买家甲", {{"月卡", 1}});
  platform->set_endless_listing(true);
  ASSERT_EQ(start(), ToggleResult::started);
  advance(5000);
  EXPECT_EQ(calls_of("taobao.trades.sold.get"), size_t{market::open_api::OpenApiClient::kMaxPages});
  EXPECT_EQ(platform->shipped(), Lines{tid});
  EXPECT_TRUE(engine->health().is_open(delivery::HealthState::listing_cut));
  advance(60000);
  const std::string cut = delivery::log_line::listing_cut(market::open_api::OpenApiClient::kMaxPages);
  EXPECT_EQ(std::ranges::count(log(), cut), 1);

  platform->set_endless_listing(false);
  advance(60000);
  EXPECT_FALSE(engine->health().is_open(delivery::HealthState::listing_cut));
}

TEST_F(OpenApiDeliveryTest, ATradeClosedAfterAnUnansweredShipmentFreesItsKeyAndSendsNothing) {
  add_keys("月卡", "m", 1);
  const std::string tid = shipped_without_answer();
  platform->refund(tid, 0, "SUCCESS");
  advance(5000);
  EXPECT_TRUE(logged(delivery::log_line::closed_after_posting(tid)));
  EXPECT_EQ(used_flag("m1"), "否");
  EXPECT_TRUE(sales().empty());
  EXPECT_TRUE(client.transcript().empty());
}

TEST_F(OpenApiDeliveryTest, AnExitDuringAHangingCallEndsItAndStartsNoOther) {
  // Left to themselves, the calls would wait far longer than the platform holds this one.
  timing.http_timeout_ms = 600000;
  timing.http_total_ms = 600000;
  remake_engine();
  ASSERT_EQ(start(), ToggleResult::started);
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false, released = false;
  std::promise<bool> held_to_the_end;  // true: the platform gave up on the call before the program did
  platform->set_before_reply([&](const sandbox::open_api::CallParams& call) {
    if (call.at("method") != "taobao.tmc.messages.consume") return;
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    held_to_the_end.set_value(!changed.wait_for(lock, std::chrono::seconds(60), [&] { return released; }));
  });
  engine->timer_fired(TimerId::detection);
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return entered; });
  }
  const size_t calls = platform->calls().size();
  engine->shutdown();
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();
  EXPECT_FALSE(held_to_the_end.get_future().get());
  EXPECT_EQ(platform->calls().size(), calls);
  platform->set_before_reply({});
}

TEST_F(OpenApiDeliveryTest, ARefusalThatLastsAMinutePausesDeliveryWithItsReasonAndIsLoggedFolded) {
  const std::string code = "isv.permission-api-package-limit";
  ASSERT_EQ(start(), ToggleResult::started);
  platform->set_lasting_refusal(code);
  advance(50000);
  EXPECT_TRUE(state.running);
  // The pulls, slowed down to one in 6 s, go on refused past the minute.
  advance(20000);
  EXPECT_FALSE(state.running);
  EXPECT_TRUE(logged(delivery::log_line::paused_itself(delivery::lasting_refusal(code))));
  EXPECT_TRUE(engine->health().is_open(delivery::HealthState::delivery_paused));
  // A dozen refused pulls: the line once a minute, the rest counted.
  const std::string line = "开放平台 taobao.tmc.messages.consume: refused 15 " + code;
  EXPECT_GE(calls_of("taobao.tmc.messages.consume"), 12u);
  EXPECT_LE(std::ranges::count(log(), line), 2);
  EXPECT_TRUE(
      std::ranges::any_of(log(), [&](const std::string& l) { return l.starts_with(line + "(一分钟内又出现"); }));
}

TEST_F(OpenApiDeliveryTest, AQuietShopIsPulledLessOftenUpToTheCeilingAndEverySecondAgainAfterAPayment) {
  add_keys("月卡", "m", 1);
  ASSERT_EQ(start(), ToggleResult::started);
  std::vector<long long> waits;
  for (int i = 0; i < 6; ++i) {
    waits.push_back(*timers.due(TimerId::detection));
    advance(waits.back());
  }
  EXPECT_EQ(waits, (std::vector<long long>{1000, 2000, 4000, 6000, 6000, 6000}));
  const size_t calls_before = platform->calls().size();
  const size_t pulls_before = calls_of("taobao.tmc.messages.consume");
  advance(3600000);
  // Ten pulls a minute at most, and the listing once a minute.
  const size_t pulls = calls_of("taobao.tmc.messages.consume") - pulls_before;
  EXPECT_LE(pulls, 600u);
  EXPECT_LE(calls_of("taobao.trades.sold.get"), 62u);
  RecordProperty("calls_in_a_quiet_hour", std::to_string(platform->calls().size() - calls_before));
  RecordProperty("pulls_in_a_quiet_hour", std::to_string(pulls));

  const std::string tid = platform->pay("买家甲", {{"月卡", 1}});
  advance(6000);
  EXPECT_EQ(platform->shipped(), Lines{tid});
  EXPECT_EQ(timers.due(TimerId::detection), delivery::kPushPullMs);
}

TEST_F(OpenApiDeliveryTest, TheLongestPullWaitIsTheOperatorsAndAWrongOneRefusesTheStart) {
  std::ofstream(settings_file) << "[marketplace]\nchannel = open_api\n[open_api]\npull_max_seconds = 1\n";
  ASSERT_EQ(start(), ToggleResult::started);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(timers.due(TimerId::detection), 1000);
    advance(1000);
  }
  engine->toggle_delivery(false);
  engine->wait_for_workers();
  for (const char* wrong : {"0", "61", "6s"}) {
    std::ofstream(settings_file) << "[marketplace]\nchannel = open_api\n[open_api]\npull_max_seconds = " << wrong
                                 << "\n";
    EXPECT_EQ(start(), ToggleResult::settings_unreadable) << wrong;
  }
}

TEST_F(OpenApiDeliveryTest, APushedTradeWhoseReadWasRefusedIsReadAgainAfterTheHold) {
  add_keys("月卡", "m", 1);
  ASSERT_EQ(start(), ToggleResult::started);
  const std::string tid = platform->pay("买家甲", {{"月卡", 1}});
  // The pull gets through, the read of its trade meets the call limit.
  platform->set_call_limit(1);
  advance(delivery::kPushPullMs);
  EXPECT_TRUE(engine->queue().rows().empty());
  platform->set_call_limit(std::nullopt);
  // Well before the platform hands the message out again.
  for (int i = 0; i < 4; ++i) advance(5000);
  EXPECT_EQ(platform->shipped(), Lines{tid});
}

TEST_F(OpenApiDeliveryTest, AStartWithoutTheSecretsIsRefusedAndAWebStartStillNeedsTheLogin) {
  ASSERT_TRUE(db.execute("DELETE FROM 设置表"));
  EXPECT_EQ(start(), ToggleResult::settings_unreadable);
  EXPECT_EQ(engine->settings_error(), delivery::kOpenApiNotSetUp);
  EXPECT_FALSE(state.running);

  ASSERT_TRUE(delivery::save_channel_kind(settings_file, delivery::ChannelKind::web));
  EXPECT_EQ(start(), ToggleResult::not_logged_in);
}

// A platform that answers badly about the buyer or the order: nobody but the order's own buyer gets its key, and
// the operator is told which order was left to them.
class LyingPlatform : public OpenApiDeliveryTest {
 protected:
  void SetUp() override {
    // Small tids, so that a fractional one can be read as another buyer's.
    sandbox::open_api::OpenApiSandboxConfig config;
    config.first_tid = 1001;
    platform = std::make_unique<sandbox::open_api::OpenApiSandbox>(config);
    OpenApiDeliveryTest::SetUp();
  }
  // `from` becomes `to` in the answers to `method` (every call when empty).
  void rewrite(const std::string& method, const std::string& from, const std::string& to) {
    platform->set_rewrite_answer([=](const sandbox::open_api::CallParams& call, std::string& answer) {
      if (!method.empty() && call.at("method") != method) return;
      for (size_t at = answer.find(from); at != std::string::npos; at = answer.find(from, at + to.size()))
        answer.replace(at, from.size(), to);
    });
  }
  void run_a_while() {
    ASSERT_EQ(start(), ToggleResult::started);
    for (int i = 0; i < 4; ++i) advance(5000);
  }
  size_t times_logged(const std::string& line) { return std::ranges::count(log(), line); }
};

TEST_F(LyingPlatform, ABuyerNickThatIsEmptyMissingANumberOrCarriesANulIsNeverGivenAKey) {
  struct Case {
    const char* name;
    const char* nick_json;  // in place of "buyer_nick":"坏买家"
    const char* fault;
  };
  const Case cases[] = {
      {"empty", R"("buyer_nick":"")", "买家旺旺为空"},
      {"a number", R"("buyer_nick":12345)", "买家旺旺为空"},
      {"missing", R"("buyer_nick_gone":"")", "买家旺旺为空"},
      // The blacklist holds "badguy"; the IM client would type only what comes before the NUL.
      {"NUL after a blacklisted nick", R"("buyer_nick":"badguy\u0000x")", "买家旺旺含控制字符或无效文字"},
  };
  blacklist("badguy");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    remake_engine();
    clear_log();
    ASSERT_TRUE(db.execute("DELETE FROM 卡密表") && db.execute("DELETE FROM 出售记录表"));
    add_keys("月卡", "m", 3);
    const size_t sent_before = client.transcript().size();
    // First the bad order, so that a key typed for it would go into whichever chat is open, then a good one.
    const std::string bad = platform->pay("坏买家", {{"月卡", 1}});
    rewrite("", R"("buyer_nick":"坏买家")", c.nick_json);
    run_a_while();
    const std::string good = platform->pay("好买家", {{"月卡", 1}});
    for (int i = 0; i < 4; ++i) advance(5000);

    const Lines sent = client.transcript();
    EXPECT_EQ(Lines(sent.begin() + static_cast<long>(sent_before), sent.end()),
              (Lines{transcript_line("好买家", "m1")}));
    EXPECT_EQ(sales().size(), 1u);
    EXPECT_EQ(platform->trade(bad)->status, "WAIT_SELLER_SEND_GOODS");
    EXPECT_EQ(times_logged("自动检测--订单:" + bad + "--" + c.fault + ",不自动发货,请手工处理!"), 1u);
    engine->toggle_delivery(false);
    engine->wait_for_workers();
    platform->set_rewrite_answer({});
  }
}

TEST_F(LyingPlatform, AFractionalTidIsNoOrderAndShipsNobodyElses) {
  add_keys("月卡", "m", 3);
  const std::string first = platform->pay("买家甲", {{"月卡", 1}});
  const std::string second = platform->pay("买家乙", {{"月卡", 1}});
  const std::string third = platform->pay("买家丙", {{"月卡", 1}});
  ASSERT_EQ(second, "2001");
  // Read through a double, 2000.5 is 2001: 买家乙's order, and 买家丙's trade is listed first as the newest.
  rewrite("taobao.trades.sold.get", "\"tid\":" + third, "\"tid\":2000.5");
  run_a_while();

  EXPECT_EQ(platform->shipped(), (Lines{second, first}));
  EXPECT_EQ(client.transcript(), (Lines{transcript_line("买家乙", "m1"), transcript_line("买家甲", "m2")}));
  EXPECT_EQ(platform->trade(third)->status, "WAIT_SELLER_SEND_GOODS");
  EXPECT_EQ(times_logged("开放平台--订单:2000.5--无法读取(交易号无效),不自动发货,请手工处理!"), 1u);
}

}  // namespace
}  // namespace varnel::testing
