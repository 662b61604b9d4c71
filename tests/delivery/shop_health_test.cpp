// The shop's health as the passes see it: each state begins once and ends once, whatever the number of passes.

#include <chrono>
#include <thread>

#include "alerts/alert_dispatcher.h"
#include "delivery/shop_health.h"
#include "delivery_fixture.h"
#include "market/raw_server.h"

namespace varnel::testing {
namespace {

using delivery::HealthEvent;
using delivery::HealthState;
using delivery::OpenHealthState;
using Lines = std::vector<std::string>;

constexpr const char* kGame = "王者荣耀点卡100元";

class ShopHealthTest : public DeliveryTest {
 protected:
  void SetUp() override {
    DeliveryTest::SetUp();
    engine->health().set_sink([this](const HealthEvent& e) {
      std::lock_guard lock(events_mutex_);
      events_.push_back(std::string(delivery::health_state_name(e.state)) + (e.began ? " began" : " ended"));
    });
  }
  std::vector<std::string> events() {
    std::lock_guard lock(events_mutex_);
    return events_;
  }
  // Lines of the shop's health only.
  Lines health_lines() {
    Lines out;
    for (const std::string& line : log())
      if (line.starts_with("店铺提醒--")) out.push_back(line);
    return out;
  }
  void deliver_one(const std::string& order) {
    shop.add_paid_order(order, kGame, "买家" + order);
    engine->detection_pass();
    engine->delivery_pass(PassMode::queue);
  }

  std::mutex events_mutex_;
  std::vector<std::string> events_;
};

TEST_F(ShopHealthTest, ALostSessionIsToldOnceAfterThreeDetectionsAndOnceWhenItComesBack) {
  // The beginnings go out through a webhook, as the program sends them.
  RawServer receiver([](const std::string&, int) { return RawServer::Answer{RawServer::reply("ok")}; });
  alerts::AlertSettings settings;
  settings.webhook_url = "http://127.0.0.1:" + std::to_string(receiver.port()) + "/hook";
  alerts::AlertDispatcher dispatcher(settings, "", [](const std::string&) {});
  engine->health().set_sink([&](const HealthEvent& e) {
    std::lock_guard lock(events_mutex_);
    events_.push_back(std::string(delivery::health_state_name(e.state)) + (e.began ? " began" : " ended"));
    if (e.began) dispatcher.post({delivery::health_state_name(e.state), e.text, "2026-12-13T08:00:00+08:00", "shop"});
  });
  enable();
  engine->detection_pass();
  ASSERT_TRUE(engine->last_detection()->page_recognised);
  shop.end_sessions();
  for (int pass = 1; pass <= 6; ++pass) {
    engine->detection_pass();
    EXPECT_EQ(events().size(), pass < delivery::kUnrecognisedPagesBeforeAlert ? 0u : 1u) << pass;
  }
  EXPECT_FALSE(engine->last_detection()->page_recognised);
  EXPECT_EQ(engine->health().worst(),
            (OpenHealthState{HealthState::session_lost, "",
                             "店铺提醒--连续3次未能读到已卖出的宝贝页面,淘宝登陆可能已失效,请重新登陆淘宝!"}));

  ASSERT_EQ(market::market_login(shop.account(), shop.password(), endpoints, timing), market::LoginAnswer::accepted);
  shop.add_paid_order("1001", kGame, "买家小王");
  engine->detection_pass();
  engine->detection_pass();
  EXPECT_EQ(events(), (Lines{"session_lost began", "session_lost ended"}));
  EXPECT_EQ(health_lines(), (Lines{"店铺提醒--连续3次未能读到已卖出的宝贝页面,淘宝登陆可能已失效,请重新登陆淘宝!",
                                   "店铺提醒--已卖出的宝贝页面恢复正常"}));
  EXPECT_EQ(engine->last_detection()->paid, 1);
  EXPECT_FALSE(engine->health().worst());
  // Alerts go out in the order posted: one posted now arrives right after every alert posted before it.
  dispatcher.post({"sentinel", "", "", ""});
  for (int wait = 0; wait < 1500 && receiver.requests().size() < 2; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(receiver.requests().size(), 2u);
  EXPECT_NE(receiver.requests()[1].find("\"event\": \"sentinel\""), std::string::npos);
  EXPECT_TRUE(receiver.requests()[0].ends_with(
      "{\"event\": \"session_lost\", \"text\": "
      "\"店铺提醒--连续3次未能读到已卖出的宝贝页面,淘宝登陆可能已失效,请重新登陆淘宝!\", "
      "\"time\": \"2026-12-13T08:00:00+08:00\", \"shop\": \"shop\"}"));
}

TEST_F(ShopHealthTest, LowStockIsToldOncePerCrossingAndAgainAfterARefill) {
  engine->set_low_stock_threshold(3);
  add_keys(kGame, "wz", 4);
  enable();
  deliver_one("1001");  // 3 left: not below
  EXPECT_TRUE(events().empty());
  deliver_one("1002");  // 2 left
  deliver_one("1003");  // 1 left: the same crossing
  EXPECT_EQ(events(), (Lines{"low_stock began"}));
  EXPECT_EQ(engine->health().worst()->subject, kGame);

  add_keys(kGame, "more", 4);  // 5 unused
  engine->delivery_pass(PassMode::queue);
  deliver_one("1004");  // 4
  deliver_one("1005");  // 3
  EXPECT_EQ(events(), (Lines{"low_stock began", "low_stock ended"}));
  deliver_one("1006");  // 2: a second crossing
  EXPECT_EQ(events(), (Lines{"low_stock began", "low_stock ended", "low_stock began"}));
  EXPECT_EQ(health_lines(), (Lines{"店铺提醒--王者荣耀点卡100元--库存只剩2个(提醒下限3个),请及时补充卡密!",
                                   "店铺提醒--王者荣耀点卡100元--库存已补充到5个",
                                   "店铺提醒--王者荣耀点卡100元--库存只剩2个(提醒下限3个),请及时补充卡密!"}));
}

TEST_F(ShopHealthTest, AnOrderWaitingForAnItemWithoutKeysNamesTheOrderAndZeroSwitchesTheAlertOff) {
  engine->set_low_stock_threshold(5);
  add_item(kGame);
  enable();
  deliver_one("1001");
  EXPECT_EQ(health_lines(), (Lines{"店铺提醒--王者荣耀点卡100元--没有可用的卡密,订单1001等待发货,请补充卡密!"}));
  engine->set_low_stock_threshold(0);
  engine->delivery_pass(PassMode::queue);  // off: what was open ends
  shop.add_paid_order("1002", kGame, "买家1002");
  deliver_one("1003");
  EXPECT_EQ(events(), (Lines{"low_stock began", "low_stock ended"}));
}

// Closed while nothing waited: the next delivery pass notices, pauses delivery and tells, without an order.
TEST_F(ShopHealthTest, AnImClientClosedWhileIdleIsToldAtTheNextPass) {
  enable();
  engine->delivery_pass(PassMode::queue);
  client.close_chat_window(chat.chat);
  engine->delivery_pass(PassMode::queue);
  engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(log(), (Lines{"发送卡密--旺旺窗口已关闭,请重新初始化旺旺!已暂停自动发货!",
                          "店铺提醒--旺旺窗口已关闭,请打开旺旺并重新初始化!"}));
  EXPECT_FALSE(state.delivery_enabled);
  EXPECT_EQ(paused_calls, 1);
  EXPECT_EQ(events(), (Lines{"im_closed began"}));
}

TEST_F(ShopHealthTest, TheImClientGoneEndsWithItsInitialisationAndASelfPauseWithTheNextStart) {
  engine->health().begin(HealthState::delivery_paused, {}, "店铺提醒--paused");
  engine->health().begin(HealthState::im_closed, {}, "店铺提醒--gone");
  EXPECT_EQ(engine->health().worst()->state, HealthState::delivery_paused);
  engine->set_im(im_windows);
  EXPECT_FALSE(engine->health().is_open(HealthState::im_closed));
  EXPECT_EQ(engine->toggle_delivery(true), delivery::ToggleResult::started);
  engine->toggle_delivery(true);
  engine->wait_for_workers();
  EXPECT_FALSE(engine->health().worst());
  EXPECT_EQ(health_lines(), (Lines{"店铺提醒--paused", "店铺提醒--gone", "店铺提醒--旺旺已重新初始化",
                                   "店铺提醒--自动发货已重新开始"}));
}

TEST(ShopHealth, TheWorstStateIsTheMostSevereThenTheEarliest) {
  Lines log;
  delivery::ShopHealth health([&](const std::string& line) { log.push_back(line); });
  EXPECT_TRUE(health.begin(HealthState::low_stock, "B", "b low"));
  EXPECT_TRUE(health.begin(HealthState::low_stock, "A", "a low"));
  EXPECT_FALSE(health.begin(HealthState::low_stock, "A", "a low again"));
  EXPECT_EQ(health.worst()->subject, "B");
  health.begin(HealthState::session_lost, {}, "lost");
  health.begin(HealthState::message_owed, "1001", "owed");
  EXPECT_EQ(health.worst()->text, "lost");
  EXPECT_TRUE(health.end(HealthState::session_lost, {}, "back"));
  EXPECT_FALSE(health.end(HealthState::session_lost, {}, "back again"));
  EXPECT_EQ(health.worst()->text, "owed");
  EXPECT_EQ(health.open_subjects(HealthState::low_stock), (Lines{"A", "B"}));
  EXPECT_EQ(log, (Lines{"b low", "a low", "lost", "owed", "back"}));
}

}  // namespace
}  // namespace varnel::testing
