// The buyer's side of a delivery: a consignment whose answer is lost is settled by the order's consign page,
// never taken for a refusal, and a shipped order's message is owed until it has gone out, across a closed IM
// client and a restart of the program.

#include "delivery/card_key_store.h"
#include "delivery_fixture.h"

#include <map>

namespace varnel::testing {
namespace {

using sandbox::OrderState;
using Lines = std::vector<std::string>;

constexpr const char* kGame = "王者荣耀点卡100元";

class BuyerGetsKeyTest : public DeliveryTest {
 protected:
  // Runs passes the way the timers would, until nothing is left to deliver or settle.
  void deliver_everything() {
    enable();
    engine->detection_pass();
    for (int pass = 0; pass < 20; ++pass) engine->delivery_pass(PassMode::queue);
  }
  // The lines of the transcript that hold the message of `account`, whoever they went to.
  Lines receivers_of(const std::string& account) {
    Lines out;
    const std::string message = message_for(account);
    for (const std::string& line : client.transcript()) {
      const size_t tab = line.find('\t');
      if (tab != std::string::npos && line.substr(tab + 1) == message) out.push_back(line.substr(0, tab));
    }
    return out;
  }
  std::string account_of_key(long long id) {
    std::string account;
    if (rs.open("SELECT 帐号 FROM 卡密表 WHERE ID = ?", {store::db_int(id)}) && !rs.at_end())
      rs.read_text("帐号", account);
    rs.close();
    return account;
  }
  static bool is_consignment_of(const sandbox::RecordedRequest& r, const std::string& order, const char* method) {
    return r.method == method && r.target == "/user/consign.htm?trade_id=" + order;
  }
};

TEST_F(BuyerGetsKeyTest, ALostAnswerIsSettledByTheConsignPageAndEveryBuyerGetsTheKey) {
  add_keys(kGame, "wz", 10);
  // 1001: shipped, the answer lost. 1002: refused for its address once, the repeat shipped and its answer
  // lost. 1003: refused (a marketplace in trouble) and that answer lost, then shipped normally. 1004: the
  // consign page's answer lost. 1005: closed by the buyer after it was listed.
  shop.add_paid_order("1001", kGame, "买家一");
  shop.add_order({"1002", kGame, "买家二", OrderState::paid, true});
  shop.add_order({"1003", kGame, "买家三", OrderState::paid, false, true});
  shop.add_paid_order("1004", kGame, "买家四");
  shop.add_paid_order("1005", kGame, "买家五");
  std::mutex mutex;
  std::map<std::string, int> dropped;
  shop.set_drop_answer([&](const sandbox::RecordedRequest& r) {
    std::lock_guard lock(mutex);
    const bool drop_1003 = is_consignment_of(r, "1003", "POST") && dropped["1003"]++ == 0;
    // The shop answers 1003 with an error page only while it is in trouble.
    if (drop_1003) shop.add_order({"1003", kGame, "买家三"});
    return drop_1003 || (is_consignment_of(r, "1001", "POST") && dropped["1001"]++ == 0) ||
           (is_consignment_of(r, "1002", "POST") && dropped["1002"]++ == 1) ||
           (is_consignment_of(r, "1004", "GET") && dropped["1004"]++ == 0);
  });
  enable();
  engine->detection_pass();
  shop.close_order("1005");
  for (int pass = 0; pass < 12; ++pass) engine->delivery_pass(PassMode::queue);

  for (const std::string order : {"1001", "1002", "1003", "1004"}) {
    SCOPED_TRACE(order);
    EXPECT_EQ(shop.order_state(order), OrderState::shipped);
    std::vector<Sale> of_order;
    for (const Sale& s : sales())
      if (s.order == order) of_order.push_back(s);
    ASSERT_EQ(of_order.size(), 1u);
    EXPECT_EQ(receivers_of(account_of_key(of_order[0].key_id)), (Lines{of_order[0].nick}));
  }
  EXPECT_EQ(sales().size(), 4u);
  EXPECT_EQ(used_flag("wz5"), "否");
  EXPECT_EQ(client.transcript().size(), 4u);
  const Lines lines = log();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "发送卡密--1001--发货请求没有收到回应,将按订单页面核实是否已发货!"),
            1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "发送卡密--1005--订单已不存在或已关闭,已移出队列!"), 1);
  EXPECT_EQ(engine->queue().size() + engine->retry_list().size(), 0u);
  EXPECT_TRUE(rs.open("SELECT ID FROM 发货日志表 WHERE 状态 = '发货中'") && rs.at_end());
  rs.close();
}

TEST_F(BuyerGetsKeyTest, AnOwedMessageSurvivesAClosedImClientAndARestart) {
  add_keys(kGame, "wz", 2);
  shop.add_paid_order("1001", kGame, "买家小王");
  // The IM client goes away right after the marketplace shipped the order.
  shop.set_before_reply([&](const sandbox::RecordedRequest& r) {
    if (is_consignment_of(r, "1001", "POST")) client.close_chat_window(chat.chat);
  });
  enable();
  engine->detection_pass();
  engine->delivery_pass(PassMode::queue);
  shop.set_before_reply({});
  EXPECT_EQ(shop.order_state("1001"), OrderState::shipped);
  ASSERT_EQ(sales().size(), 1u);
  EXPECT_TRUE(client.transcript().empty());
  EXPECT_EQ(log().back(), "发送卡密--1001--已发货,但卡密消息未能发送给买家小王,将自动补发!");

  // The next pass finds the IM client gone: delivery pauses, and the message is not counted as tried.
  clear_log();
  engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(log(), (Lines{"发送卡密--旺旺窗口已关闭,请重新初始化旺旺!已暂停自动发货!",
                          "店铺提醒--旺旺窗口已关闭,请打开旺旺并重新初始化!"}));
  EXPECT_FALSE(state.delivery_enabled);

  // The program is started again, the IM client too, and initialised: the buyer gets the key.
  remake_engine();
  chat = client.open_chat_window({{300, 120}, {100, 5}, ""});
  ASSERT_EQ(im::initialise_im(desktop, im_windows, "seller", {}), im::ImInitOutcome::succeeded);
  engine->set_im(im_windows);
  clear_log();
  enable();
  engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(log(), (Lines{"补发卡密--1001--成功"}));
  EXPECT_EQ(client.transcript(), (Lines{transcript_line("买家小王", "wz1")}));
  // Owed no more: later passes send nothing.
  engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(client.transcript().size(), 1u);
  EXPECT_EQ(sales().size(), 1u);
}

TEST_F(BuyerGetsKeyTest, AfterThreeFailedTriesTheOperatorIsAskedAndTheOrderShowsAsWaitingForItsMessage) {
  add_keys(kGame, "wz", 1);
  delivery::CardKeyStore earlier(dir.database(), {});
  const auto keys = earlier.pick(kGame, 1);
  ASSERT_TRUE(keys && keys->size() == 1);
  const auto id = earlier.reserve(*keys, "1001", kGame, "verify-小王", clock.clock()());
  ASSERT_TRUE(id && earlier.set_progress(*id, delivery::Progress::shipped));
  ASSERT_TRUE(earlier.record_sale(*keys, *id, "1001", "verify-小王", clock.clock()()));
  earlier.close();

  enable();
  for (int pass = 0; pass < 5; ++pass) engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(
      log(),
      (Lines{"补发卡密--1001--第1次失败,verify-小王 设置了验证!", "补发卡密--1001--第2次失败,verify-小王 设置了验证!",
             "补发卡密--1001--第3次失败,verify-小王 设置了验证!",
             "补发卡密--1001--连续3次未能发送,请手工发送卡密给verify-小王!(出售记录的详细记录中可重新发送)",
             "店铺提醒--订单1001的卡密消息未能发出,请手工发送给verify-小王!"}));
  EXPECT_EQ(engine->owed_messages().rows(),
            (std::vector<OrderRow>{{0, "1001", kGame, "verify-小王", RowStatus::message_owed, 3}}));

  // Sent by hand: owed no more, and the home page no longer shows it.
  ASSERT_TRUE(delivery::note_message_sent_by_hand(db, "1001"));
  engine->delivery_pass(PassMode::queue);
  EXPECT_TRUE(engine->owed_messages().rows().empty());
  EXPECT_EQ(log().back(), "店铺提醒--订单1001的卡密消息已发出");
  EXPECT_FALSE(engine->health().worst());
}

}  // namespace
}  // namespace varnel::testing
