// What the engine does when a delivery goes wrong half-way: the sale cannot be recorded, the IM client went
// away before or after the consignment, or the program exits in the middle of a pass.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "delivery/card_key_store.h"
#include "delivery_fixture.h"
#include "im/window_messages.h"

namespace varnel::testing {
namespace {

using delivery::TimerId;
using sandbox::OrderState;
using Lines = std::vector<std::string>;

constexpr const char* kGame = "王者荣耀点卡100元";

class FaultTest : public DeliveryTest {
 protected:
  // Order 1001 of 买家小王 waiting at the head of the queue (or of the retry list), two keys in stock.
  void queue_order(PassMode mode) {
    add_keys(kGame, "wz", 2);
    shop.add_paid_order("1001", kGame, "买家小王");
    enable();
    if (mode == PassMode::queue)
      engine->detection_pass();
    else
      engine->retry_list().push_back({0, "1001", kGame, "买家小王", RowStatus::no_stock, 1});
    clear_log();
    timers.clear_arms();
  }
  OrderList& list_of(PassMode mode) { return mode == PassMode::queue ? engine->queue() : engine->retry_list(); }
  static std::string prefix(PassMode mode) { return mode == PassMode::queue ? "发送卡密--" : "重发送卡密--"; }

  void expect_paused() {
    EXPECT_FALSE(state.running);
    EXPECT_FALSE(state.detection_enabled);
    EXPECT_FALSE(state.delivery_enabled);
    EXPECT_EQ(paused_calls, 1);
    EXPECT_GE(timers.stops(), 1);
    for (TimerId t : {TimerId::detection, TimerId::delivery, TimerId::resend}) EXPECT_FALSE(timers.armed(t));
  }
  bool consign_requested() {
    for (const auto& r : shop.requests()) {
      if (r.target.starts_with("/user/consign.htm")) return true;
    }
    return false;
  }
  // Runs `action` on the first call that matches, after the client has answered it.
  void once_at(std::function<bool(const WsCall&)> when, std::function<void()> action) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    set_extra_hook([=](const WsCall& call) {
      if (!*done && when(call)) {
        *done = true;
        action();
      }
    });
  }
  std::function<bool(const WsCall&)> message_put_into_input() {
    const im::WindowHandle input = im_windows.chat_input;
    return [input](const WsCall& c) { return c.kind == WsCall::set_text && c.window == input; };
  }
  void close_chat() { client.close_chat_window(chat.chat); }
};

class RecordingFails : public FaultTest, public ::testing::WithParamInterface<PassMode> {};

// The key went out with the message, so it must never go again: the order is not counted as delivered,
// it leaves its list, and delivery pauses for the operator.
TEST_P(RecordingFails, TheOrderIsNotCountedAndDeliveryPauses) {
  struct Cause {
    const char* name;
    const char* sql;          // run on another connection while the message is being sent
    const char* key_flag;     // wz1 afterwards
    const char* sales_table;  // where the sales would be
  };
  const Cause causes[] = {
      {"key marked used meanwhile", "UPDATE 卡密表 SET 是否已使用 = '是' WHERE 帐号 = 'wz1'", "是", "出售记录表"},
      {"sales table gone", "ALTER TABLE 出售记录表 RENAME TO 旧出售记录表", "否", "旧出售记录表"},
  };
  const PassMode mode = GetParam();
  queue_order(mode);
  for (const Cause& cause : causes) {
    SCOPED_TRACE(cause.name);
    if (&cause != &causes[0]) {
      // Back to a running engine with order 1001 waiting again.
      remake_engine();
      ASSERT_TRUE(db.execute("UPDATE 卡密表 SET 是否已使用 = '否'"));
      ASSERT_TRUE(db.execute("DELETE FROM 出售记录表"));
      ASSERT_TRUE(db.execute("DELETE FROM 发货日志表"));  // the open delivery the failed record left
      shop.add_paid_order("1001", kGame, "买家小王");
      paused_calls = 0;
      enable();
      list_of(mode).push_back({0, "1001", kGame, "买家小王", RowStatus::no_stock, 1});
      clear_log();
    }
    once_at(message_put_into_input(), [&] { ASSERT_TRUE(db.execute(cause.sql)) << db.last_error(); });
    engine->delivery_pass(mode);

    EXPECT_EQ(log(), (Lines{prefix(mode) + "1001--卡密已发出,但出售记录未能保存,已暂停自动发货!",
                            "店铺提醒--自动发货已自行暂停(出售记录未能保存),请处理后重新开始!"}));
    EXPECT_EQ(list_of(mode).size(), 0u);
    expect_paused();
    EXPECT_EQ(used_flag("wz1"), cause.key_flag);
    EXPECT_EQ(used_flag("wz2"), "否");
    long long sold = -1;
    ASSERT_TRUE(rs.open(std::string("SELECT count(*) AS n FROM ") + cause.sales_table));
    rs.read_int("n", sold);
    rs.close();
    EXPECT_EQ(sold, 0);
    EXPECT_EQ(shop.order_state("1001"), OrderState::shipped);
    EXPECT_EQ(client.transcript().back(), transcript_line("买家小王", "wz1"));
    set_extra_hook({});
  }
}

std::string mode_name(const ::testing::TestParamInfo<PassMode>& info) {
  return info.param == PassMode::queue ? "FromTheQueue" : "Resend";
}

INSTANTIATE_TEST_SUITE_P(BothModes, RecordingFails, ::testing::Values(PassMode::queue, PassMode::resend), mode_name);

class ImClosedBeforeConsigning : public FaultTest, public ::testing::WithParamInterface<PassMode> {};

TEST_P(ImClosedBeforeConsigning, NothingIsShippedTheOrderStaysAndDeliveryPauses) {
  const PassMode mode = GetParam();
  queue_order(mode);
  const std::vector<OrderRow> rows = list_of(mode).rows();
  // The operator closes the client while the chat is being opened: right after the nick went in (the only
  // Return that is not for the send pane).
  const im::WindowHandle pane = im_windows.send_pane;
  once_at([pane](const WsCall& c) { return c.kind == WsCall::post && c.message == im::kWmKeyDown && c.window != pane; },
          [this] { close_chat(); });
  engine->delivery_pass(mode);

  EXPECT_EQ(log(), (Lines{prefix(mode) + "旺旺窗口已关闭,请重新初始化旺旺!已暂停自动发货!",
                          "店铺提醒--旺旺窗口已关闭,请打开旺旺并重新初始化!"}));
  EXPECT_EQ(list_of(mode).rows(), rows);
  expect_paused();
  EXPECT_FALSE(consign_requested());
  EXPECT_EQ(shop.order_state("1001"), OrderState::paid);
  EXPECT_EQ(used_flag("wz1"), "否");
  EXPECT_TRUE(sales().empty());
  EXPECT_TRUE(client.transcript().empty());
}

INSTANTIATE_TEST_SUITE_P(BothModes, ImClosedBeforeConsigning, ::testing::Values(PassMode::queue, PassMode::resend),
                         mode_name);

// An order the marketplace will not ship must not hold up the paid orders behind it.
class RefusedConsignment : public FaultTest, public ::testing::WithParamInterface<PassMode> {
 protected:
  // `first` at the head of the mode's list and the paid order 1002 behind it; one key in stock.
  void line_up(const std::string& first) {
    const PassMode mode = GetParam();
    add_keys(kGame, "wz", 1);
    shop.add_paid_order("1002", kGame, "买家小李");
    enable();
    const RowStatus status = mode == PassMode::queue ? RowStatus::none : RowStatus::no_stock;
    const int attempts = mode == PassMode::queue ? 0 : 1;
    list_of(mode).push_back({0, first, kGame, "买家小王", status, attempts});
    list_of(mode).push_back({1, "1002", kGame, "买家小李", status, attempts});
  }
  // Nothing of the refused order went anywhere, and its key is still there for the next buyer.
  void expect_nothing_handed_out() {
    EXPECT_EQ(used_flag("wz1"), "否");
    EXPECT_TRUE(sales().empty());
    EXPECT_TRUE(client.transcript().empty());
    EXPECT_TRUE(shop.shipped().empty());
  }
  void expect_1002_delivered_next() {
    engine->delivery_pass(GetParam());
    EXPECT_EQ(shop.shipped(), (Lines{"1002"}));
    EXPECT_EQ(client.transcript(), (Lines{transcript_line("买家小李", "wz1")}));
    EXPECT_FALSE(list_of(GetParam()).contains("1002"));
  }
};

TEST_P(RefusedConsignment, AnOrderTheMarketplaceNoLongerKnowsLeavesItsList) {
  const PassMode mode = GetParam();
  line_up("1009");  // never an order of this shop: its consign page says "不存在该条订单"
  engine->delivery_pass(mode);

  EXPECT_EQ(log(), (Lines{prefix(mode) + "1009--订单已不存在或已关闭,已移出队列!"}));
  EXPECT_EQ(numbers(list_of(mode)), (Lines{"1002"}));
  EXPECT_EQ(consign_posts(), 0u);
  expect_nothing_handed_out();
  if (mode == PassMode::queue) {
    EXPECT_EQ(engine->retry_list().size(), 0u);
  }
  expect_1002_delivered_next();
}

TEST_P(RefusedConsignment, AfterThreeRefusalsInARowTheOrderWaitsInTheRetryList) {
  const PassMode mode = GetParam();
  shop.add_order({"1001", kGame, "买家小王", OrderState::paid, false, true});
  line_up("1001");
  for (int pass = 0; pass < 2; ++pass) {
    engine->delivery_pass(mode);
    EXPECT_EQ(numbers(list_of(mode)), (Lines{"1001", "1002"}));
  }
  EXPECT_TRUE(log().empty());
  if (mode == PassMode::queue) {
    EXPECT_FALSE(timers.armed(TimerId::resend));
  }

  engine->delivery_pass(mode);
  EXPECT_EQ(log(), (Lines{prefix(mode) + "1001--连续3次发货失败,已移到待重发!"}));
  EXPECT_EQ(consign_posts(), 3u);
  expect_nothing_handed_out();
  if (mode == PassMode::queue) {
    EXPECT_EQ(numbers(engine->queue()), (Lines{"1002"}));
    EXPECT_EQ(engine->retry_list().rows(),
              (std::vector<OrderRow>{{0, "1001", kGame, "买家小王", RowStatus::consign_failed, 1}}));
  } else {
    EXPECT_EQ(engine->retry_list().rows(),
              (std::vector<OrderRow>{{1, "1002", kGame, "买家小李", RowStatus::no_stock, 1},
                                     {1, "1001", kGame, "买家小王", RowStatus::consign_failed, 2}}));
  }
  EXPECT_EQ(timers.due(TimerId::resend), 120000);
  EXPECT_EQ(timers.due(TimerId::delivery), 5000);
  expect_1002_delivered_next();
}

TEST_P(RefusedConsignment, TheCountStartsAgainForTheNextOrderAtTheHead) {
  const PassMode mode = GetParam();
  shop.add_order({"1001", kGame, "买家小王", OrderState::paid, false, true});
  line_up("1001");
  shop.add_order({"1002", kGame, "买家小李", OrderState::paid, false, true});
  for (int pass = 0; pass < 3; ++pass) engine->delivery_pass(mode);
  ASSERT_EQ(list_of(mode).front()->order_number, "1002");
  clear_log();
  for (int pass = 0; pass < 2; ++pass) engine->delivery_pass(mode);
  EXPECT_EQ(list_of(mode).front()->order_number, "1002");
  EXPECT_TRUE(log().empty());
  engine->delivery_pass(mode);
  EXPECT_EQ(log(), (Lines{prefix(mode) + "1002--连续3次发货失败,已移到待重发!"}));
}

INSTANTIATE_TEST_SUITE_P(BothModes, RefusedConsignment, ::testing::Values(PassMode::queue, PassMode::resend),
                         mode_name);

// After the consignment the key is the buyer's: it is recorded as sold, and its message is owed.
TEST_F(FaultTest, AMessageThatCannotBePostedAfterTheConsignmentIsStillASale) {
  struct Case {
    const char* name;
    std::function<bool(const WsCall&, const im::ImWindows&)> when;  // the chat window closes right after this call
  };
  int send_pane_looks = 0;
  const Case cases[] = {
      // The check before consigning was the last look at the send pane (the first is the pass's look that the
      // IM client is there at all).
      {"closed before the send",
       [&](const WsCall& c, const im::ImWindows& w) {
         return c.kind == WsCall::is_window && c.window == w.send_pane && ++send_pane_looks == 2;
       }},
      {"closed while the text is put in",
       [](const WsCall& c, const im::ImWindows& w) { return c.kind == WsCall::set_text && c.window == w.chat_input; }},
  };
  queue_order(PassMode::queue);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) {
      // The operator sent the first order's message by hand, so the pass goes straight to the next order.
      ASSERT_TRUE(delivery::note_message_sent_by_hand(db, "1001"));
      chat = client.open_chat_window({{300, 120}, {100, 5}, ""});
      ASSERT_EQ(im::initialise_im(desktop, im_windows, "seller", {}), im::ImInitOutcome::succeeded);
      engine->set_im(im_windows);
      shop.add_paid_order("1002", kGame, "买家小王");
      engine->queue().push_back({1, "1002", kGame, "买家小王"});
      clear_log();
      timers.clear_arms();
    }
    const std::string order = engine->queue().front()->order_number;
    const std::string account = &c == &cases[0] ? "wz1" : "wz2";
    const im::ImWindows windows = im_windows;
    once_at([&c, windows](const WsCall& call) { return c.when(call, windows); }, [this] { close_chat(); });
    engine->delivery_pass(PassMode::queue);

    EXPECT_EQ(log(), (Lines{"发送卡密--" + order + "--已发货,但卡密消息未能发送给买家小王,将自动补发!"}));
    EXPECT_EQ(engine->queue().size(), 0u);
    EXPECT_EQ(shop.order_state(order), OrderState::shipped);
    EXPECT_EQ(used_flag(account), "是");
    ASSERT_FALSE(sales().empty());
    EXPECT_EQ(sales().back().order, order);
    EXPECT_EQ(sales().back().key_id, key_id(account));
    EXPECT_TRUE(client.transcript().empty());
    // Nothing stops: the next order may go to a chat window that the operator opens again.
    EXPECT_TRUE(state.running);
    EXPECT_EQ(paused_calls, 0);
    EXPECT_EQ(timers.due(TimerId::delivery), 5000);
    set_extra_hook({});
  }
}

// A blacklist that cannot be read lists nobody as clean: the order waits at the head of the queue, nothing
// is shipped or used, and the next pass after the database is readable again delivers it. Both while the
// passes' connection is still to be opened and once it is open.
TEST_F(FaultTest, AnUnreadableBlacklistKeepsTheOrderWaitingAtTheHead) {
  auto hide_blacklist = [&](bool hidden) {
    ASSERT_TRUE(db.execute(hidden ? "ALTER TABLE 黑名单表 RENAME TO 黑名单表_hidden"
                                  : "ALTER TABLE 黑名单表_hidden RENAME TO 黑名单表"));
  };
  queue_order(PassMode::queue);
  shop.add_paid_order("1002", kGame, "买家小李");
  engine->detection_pass();
  clear_log();
  shop.clear_requests();

  // 1001 meets a connection still to be opened, 1002 the connection that delivered 1001.
  for (const std::string order : {"1001", "1002"}) {
    SCOPED_TRACE(order);
    hide_blacklist(true);
    engine->delivery_pass(PassMode::queue);
    engine->delivery_pass(PassMode::queue);
    EXPECT_EQ(numbers(engine->queue()), order == "1001" ? (Lines{"1001", "1002"}) : (Lines{"1002"}));
    EXPECT_EQ(engine->retry_list().size(), 0u);
    EXPECT_EQ(engine->blacklist_records().size(), 0u);
    EXPECT_FALSE(consign_requested());
    EXPECT_EQ(shop.order_state(order), OrderState::paid);
    const std::string line = "自动发货--订单:" + order + "--数据库读取出错,无法查询黑名单,订单等待下次发货!";
    EXPECT_EQ(log(), (Lines{line, line}));
    EXPECT_TRUE(timers.armed(TimerId::delivery));  // tried again five seconds later

    hide_blacklist(false);
    clear_log();
    engine->delivery_pass(PassMode::queue);
    EXPECT_EQ(log(), (Lines{"发送卡密--" + order + "--成功"}));
    EXPECT_EQ(shop.order_state(order), OrderState::shipped);
    clear_log();
    shop.clear_requests();
  }
  EXPECT_EQ(engine->queue().size(), 0u);
  EXPECT_EQ(used_flag("wz1"), "是");
  EXPECT_EQ(used_flag("wz2"), "是");
  EXPECT_EQ(sales().size(), 2u);
}

TEST_F(FaultTest, ExitDuringTheChatAbandonsTheOrderBeforeConsigning) {
  timing.chat_open_wait_ms = 600000;
  remake_engine();
  queue_order(PassMode::queue);
  std::promise<void> clicked;
  const im::WindowHandle toolbar = im_windows.toolbar;
  once_at([toolbar](const WsCall& c) { return c.kind == WsCall::post && c.window == toolbar; },
          [&] { clicked.set_value(); });
  engine->timer_fired(TimerId::delivery);
  ASSERT_EQ(clicked.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

  const auto start = std::chrono::steady_clock::now();
  engine->shutdown();
  // The pass was in a ten-minute wait; a generous bound shows that exit did not sit it out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));

  EXPECT_EQ(numbers(engine->queue()), (Lines{"1001"}));
  EXPECT_FALSE(consign_requested());
  EXPECT_EQ(shop.order_state("1001"), OrderState::paid);
  EXPECT_EQ(used_flag("wz1"), "否");
  EXPECT_TRUE(sales().empty());
  EXPECT_TRUE(client.transcript().empty());
  EXPECT_TRUE(log().empty());
  for (TimerId t : {TimerId::detection, TimerId::delivery, TimerId::resend}) EXPECT_FALSE(timers.armed(t));

  // No worker starts after exit.
  shop.clear_requests();
  engine->timer_fired(TimerId::detection);
  engine->timer_fired(TimerId::delivery);
  engine->wait_for_workers();
  EXPECT_TRUE(shop.requests().empty());
}

// Exit ends the waits of the exiting engine's own passes only: a pass of another engine waits its time.
TEST_F(FaultTest, AnEnginesExitLeavesTheWaitsOfAnotherEngineAlone) {
  timing.chat_open_wait_ms = 300;
  remake_engine();
  queue_order(PassMode::queue);
  {
    delivery::AppState leaving_state;
    ManualTimers leaving_timers;
    DeliveryEngine leaving(leaving_state, ws, leaving_timers, [](const std::string&) {},
                           {dir.database(), endpoints, timing, clock.clock(), {}, {}, {}});
    leaving.shutdown();
  }
  using Clock = std::chrono::steady_clock;
  const im::WindowHandle toolbar = im_windows.toolbar;
  Clock::time_point clicked{}, nick_entered{};
  set_extra_hook([&](const WsCall& c) {
    if (c.kind == WsCall::post && c.window == toolbar)
      clicked = Clock::now();
    else if (c.kind == WsCall::set_text && nick_entered == Clock::time_point{})
      nick_entered = Clock::now();
  });
  engine->delivery_pass(PassMode::queue);
  set_extra_hook({});
  EXPECT_EQ(log(), (Lines{"发送卡密--1001--成功"}));
  // Between the click on the toolbar and the nick there is nothing but the wait for the dialog to open.
  EXPECT_GE(nick_entered - clicked, std::chrono::milliseconds(300));
}

TEST_F(FaultTest, ExitAfterTheConsignmentLetsThePassSendAndRecord) {
  queue_order(PassMode::queue);
  std::promise<void> consigned;
  once_at(message_put_into_input(), [&] {
    consigned.set_value();
    // Hold the pass here until the exit has begun (it clears the flags first).
    for (int i = 0; i < 1000 && state.delivery_enabled; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  engine->timer_fired(TimerId::delivery);
  ASSERT_EQ(consigned.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  engine->shutdown();

  EXPECT_EQ(log(), (Lines{"发送卡密--1001--成功"}));
  EXPECT_EQ(client.transcript(), (Lines{transcript_line("买家小王", "wz1")}));
  EXPECT_EQ(used_flag("wz1"), "是");
  ASSERT_EQ(sales().size(), 1u);
  EXPECT_EQ(sales()[0].order, "1001");
  EXPECT_EQ(shop.order_state("1001"), OrderState::shipped);
  EXPECT_EQ(engine->queue().size(), 0u);
  EXPECT_FALSE(timers.armed(TimerId::delivery));
}

TEST_F(FaultTest, ExitDuringAStalledDetectionQueryDoesNotSitOutItsTimeOut) {
  // A marketplace that takes the connection and never answers.
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  socklen_t len = sizeof addr;
  getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
  endpoints.trade_host = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  timing.http_timeout_ms = 600000;
  remake_engine();
  enable();
  engine->timer_fired(TimerId::detection);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const auto start = std::chrono::steady_clock::now();
  engine->shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(engine->queue().size(), 0u);
  EXPECT_FALSE(timers.armed(TimerId::detection));
  close(silent);
}

}  // namespace
}  // namespace varnel::testing
