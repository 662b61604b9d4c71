// The delivery journal: a key reserved for an order is nobody else's, an order is delivered once, and a
// delivery that an earlier run left open is settled by the order's consign page on the loopback marketplace.

#include "delivery/card_key_store.h"
#include "delivery_fixture.h"

namespace varnel::testing {
namespace {

using delivery::Progress;
using sandbox::OrderState;
using Lines = std::vector<std::string>;

constexpr const char* kGame = "王者荣耀点卡100元";

class JournalTest : public DeliveryTest {
 protected:
  // What a run killed after reserving wz1 for 1001 of 买家小王, and getting as far as `progress`, leaves behind.
  long long left_open_by_earlier_run(Progress progress = Progress::reserved) {
    delivery::CardKeyStore earlier(dir.database(), {});
    const auto keys = earlier.pick(kGame, 1);
    EXPECT_TRUE(keys && keys->size() == 1 && keys->front().account == "wz1");
    const auto id =
        earlier.reserve(keys ? *keys : std::vector<delivery::CardKey>{}, "1001", kGame, "买家小王", clock.clock()());
    EXPECT_TRUE(id);
    if (!id) return 0;
    if (progress != Progress::reserved) {
      EXPECT_TRUE(earlier.set_progress(*id, progress));
    }
    return *id;
  }
  std::string journal_state(long long id) {
    std::string state;
    if (rs.open("SELECT 状态 FROM 发货日志表 WHERE ID = ?", {store::db_int(id)}) && !rs.at_end())
      rs.read_text("状态", state);
    rs.close();
    return state;
  }
  Lines sold_orders_and_keys() {
    Lines out;
    for (const Sale& s : sales()) out.push_back(s.order + ":" + std::to_string(s.key_id));
    return out;
  }
};

TEST_F(JournalTest, AReservedKeyIsNeverPickedForAnotherOrderAndCancellingFreesIt) {
  add_keys(kGame, "wz", 2);
  delivery::CardKeyStore store(dir.database(), {});
  auto first_account = [&] {
    const auto keys = store.pick(kGame, 1);
    return keys && !keys->empty() ? keys->front().account : std::string("(none)");
  };
  const auto first = store.pick(kGame, 1);
  ASSERT_TRUE(first && first->size() == 1);
  const auto id = store.reserve(*first, "1001", kGame, "买家小王", clock.clock()());
  ASSERT_TRUE(id);
  EXPECT_EQ(first_account(), "wz2");
  // The database itself refuses the same key, or the same order, reserved twice.
  EXPECT_FALSE(store.reserve(*first, "1002", kGame, "买家小李", clock.clock()()));
  EXPECT_FALSE(store.reserve(*store.pick(kGame, 1), "1001", kGame, "买家小王", clock.clock()()));
  auto delivered = [&](const std::string& order) {
    const auto found = store.has_sale_or_reservation(order);
    return found ? std::optional<bool>(*found) : std::nullopt;
  };
  EXPECT_EQ(delivered("1001"), true);
  EXPECT_EQ(delivered("1002"), false);

  ASSERT_TRUE(store.cancel(*id));
  EXPECT_EQ(journal_state(*id), "已取消");
  EXPECT_EQ(first_account(), "wz1");
  EXPECT_EQ(delivered("1001"), false);
}

TEST_F(JournalTest, ADeliveryReservesTheKeyBeforeConsigningAndTheSaleClosesTheReservation) {
  add_keys(kGame, "wz", 2);
  shop.add_paid_order("1001", kGame, "买家小王");
  enable();
  engine->detection_pass();
  // At the consignment the key must already be spoken for, in a committed row another connection sees.
  Lines seen;
  shop.set_before_reply([&](const sandbox::RecordedRequest& request) {
    if (request.method != "POST" || !request.target.starts_with("/user/consign.htm")) return;
    store::DbConnection other;
    if (!other.open_read_only(dir.database(), store::kDatabasePassword)) return;
    store::DbRecordset ors;
    ors.attach(other);
    if (!ors.open("SELECT 订单编号, 卡密ID, 状态 FROM 发货日志表")) return;
    for (; !ors.at_end(); ors.move_next()) {
      std::string order, state;
      long long key = 0;
      ors.read_text("订单编号", order);
      ors.read_int("卡密ID", key);
      ors.read_text("状态", state);
      seen.push_back(order + ":" + std::to_string(key) + ":" + state);
    }
  });
  engine->delivery_pass(PassMode::queue);
  shop.set_before_reply({});

  const std::string wz1 = std::to_string(key_id("wz1"));
  EXPECT_EQ(seen, (Lines{"1001:" + wz1 + ":发货中"}));
  EXPECT_EQ(journal_state(1), "已发货");
  EXPECT_EQ(sold_orders_and_keys(), (Lines{"1001:" + wz1}));
}

TEST_F(JournalTest, AnOrderWithASaleOrAnOpenDeliveryIsNotDeliveredAgain) {
  struct Case {
    const char* name;
    PassMode mode;
    bool open_delivery;  // else a sale on record
    const char* line;
  };
  const Case cases[] = {
      {"sale, from the queue", PassMode::queue, false, "发送卡密--1001--已有出售记录,不再发货!"},
      {"sale, resend", PassMode::resend, false, "重发送卡密--1001--已有出售记录,不再发货!"},
      {"open delivery, from the queue", PassMode::queue, true, "发送卡密--1001--已有出售记录,不再发货!"},
  };
  add_keys(kGame, "wz", 3);
  const long long item = add_item(kGame);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    remake_engine();
    ASSERT_TRUE(db.execute("DELETE FROM 出售记录表") && db.execute("DELETE FROM 发货日志表"));
    shop.add_paid_order("1001", kGame, "买家小王");
    if (c.open_delivery) {
      left_open_by_earlier_run();
      // The page cannot be read, so the open delivery stays as it is.
      endpoints.logistics_host = "127.0.0.1:1";  // the consign page cannot be read
      remake_engine();
    } else {
      ASSERT_TRUE(
          db.execute("INSERT INTO 出售记录表 (买家旺旺, 订单编号, 状态, 商品名ID, 发货日期, 发货时间, 卡密ID) "
                     "VALUES ('买家小王', '1001', '等待买家收货', ?, '2024-03-01', '9时0分0秒', 99)",
                     {store::db_int(item)}));
    }
    enable();
    (c.mode == PassMode::queue ? engine->queue() : engine->retry_list()).push_back({0, "1001", kGame, "买家小王"});
    clear_log();
    shop.clear_requests();
    engine->delivery_pass(c.mode);

    const Lines log_lines = log();
    ASSERT_FALSE(log_lines.empty());
    EXPECT_EQ(log_lines.back(), c.line);
    EXPECT_EQ(engine->queue().size() + engine->retry_list().size(), 0u);
    EXPECT_EQ(consign_posts(), 0u);
    EXPECT_EQ(used_flag("wz2"), "否");
    EXPECT_TRUE(client.transcript().empty());
    endpoints.logistics_host = shop.host();
  }
}

TEST_F(JournalTest, AnOpenDeliveryIsSettledByHowFarItGotAndTheOrdersConsignPage) {
  struct Case {
    const char* name;
    Progress progress;  // how far the earlier run got
    OrderState state;   // of 1001 on the marketplace when the next run starts
    Lines log;
    Lines transcript;
    Lines shipped;
    const char* journal;
    bool sold;
  };
  const Lines to_buyer = {transcript_line("买家小王", "wz1")};
  const Case cases[] = {
      {"reserved, still waiting to be shipped: delivered with its key",
       Progress::reserved,
       OrderState::paid,
       {"发送卡密--1001--成功"},
       to_buyer,
       {"1001"},
       "已发货",
       true},
      {"posted, answer lost, not shipped: delivered with its key",
       Progress::posting,
       OrderState::paid,
       {"发送卡密--1001--成功"},
       to_buyer,
       {"1001"},
       "已发货",
       true},
      {"posted, shipped: recorded, and the buyer gets the message",
       Progress::posting,
       OrderState::shipped,
       {"发送卡密--1001--上次未完成的发货已确认发货,出售记录已保存,卡密将自动补发!", "补发卡密--1001--成功"},
       to_buyer,
       {},
       "已发货",
       true},
      {"shipped, message not sent: recorded and sent",
       Progress::shipped,
       OrderState::shipped,
       {"发送卡密--1001--上次未完成的发货已确认发货,出售记录已保存,卡密将自动补发!", "补发卡密--1001--成功"},
       to_buyer,
       {},
       "已发货",
       true},
      {"message sent, sale not recorded: recorded, nothing sent again",
       Progress::message_sent,
       OrderState::shipped,
       {"发送卡密--1001--上次未完成的发货已确认发货,出售记录已保存!"},
       {},
       {},
       "已发货",
       true},
      {"never posted, closed by the buyer: the key is free, nothing sent",
       Progress::reserved,
       OrderState::closed,
       {"发送卡密--1001--上次未完成的发货未曾提交,订单已关闭,卡密已收回!"},
       {},
       {},
       "已取消",
       false},
  };
  add_keys(kGame, "wz", 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db.execute("DELETE FROM 出售记录表") && db.execute("DELETE FROM 发货日志表") &&
                db.execute("UPDATE 卡密表 SET 是否已使用 = '否'"));
    const long long id = left_open_by_earlier_run(c.progress);
    shop.add_order({"1001", kGame, "买家小王", c.state});
    remake_engine();
    const size_t sent_before = client.transcript().size();
    const size_t shipped_before = shop.shipped().size();
    enable();
    engine->detection_pass();
    clear_log();
    engine->delivery_pass(PassMode::queue);

    EXPECT_EQ(log(), c.log);
    const Lines sent = client.transcript();
    EXPECT_EQ(Lines(sent.begin() + sent_before, sent.end()), c.transcript);
    const Lines shipped = shop.shipped();
    EXPECT_EQ(Lines(shipped.begin() + shipped_before, shipped.end()), c.shipped);
    EXPECT_EQ(journal_state(id), c.journal);
    EXPECT_EQ(sold_orders_and_keys(), c.sold ? (Lines{"1001:" + std::to_string(key_id("wz1"))}) : Lines{});
    EXPECT_EQ(used_flag("wz1"), c.sold ? "是" : "否");
    EXPECT_EQ(used_flag("wz2"), "否");
    EXPECT_EQ(engine->queue().size(), 0u);
    EXPECT_TRUE(engine->owed_messages().rows().empty());
  }
}

TEST_F(JournalTest, AnOpenDeliveryWhosePageCannotBeReadKeepsItsKeyAndIsSettledLater) {
  add_keys(kGame, "wz", 2);
  const long long id = left_open_by_earlier_run(Progress::posting);
  shop.add_order({"1001", kGame, "买家小王", OrderState::shipped});
  endpoints.logistics_host = "127.0.0.1:1";  // the consign page cannot be read
  remake_engine();
  enable();
  for (int pass = 0; pass < 2; ++pass) engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(log(), (Lines{"发送卡密--1001--未能查明订单是否已发货,卡密保留到查明为止!"}));
  EXPECT_EQ(journal_state(id), "发货中");
  EXPECT_TRUE(sales().empty());
  EXPECT_EQ(used_flag("wz1"), "否");

  endpoints.logistics_host = shop.host();
  remake_engine();
  clear_log();
  enable();
  engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(log(), (Lines{"发送卡密--1001--上次未完成的发货已确认发货,出售记录已保存,卡密将自动补发!",
                          "补发卡密--1001--成功"}));
  EXPECT_EQ(journal_state(id), "已发货");
  EXPECT_EQ(used_flag("wz1"), "是");
  EXPECT_EQ(client.transcript(), (Lines{transcript_line("买家小王", "wz1")}));
}

}  // namespace
}  // namespace varnel::testing
