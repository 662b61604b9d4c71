// An order of several units: a card key per unit, reserved together or not at all, one message with every
// key, a sale per key; a delivery left open by an earlier run is settled as one; and a journal from before
// units takes them once opened.

#include "delivery/card_key_store.h"
#include "delivery_fixture.h"
#include "sandbox/im/sim_transcript.h"

namespace varnel::testing {
namespace {

using delivery::Progress;
using sandbox::OrderState;
using Lines = std::vector<std::string>;

constexpr const char* kGame = "王者荣耀点卡100元";

class UnitsTest : public DeliveryTest {
 protected:
  Lines sold_keys(const std::string& order) {
    Lines out;
    for (const Sale& s : sales())
      if (s.order == order) out.push_back(std::to_string(s.key_id));
    return out;
  }
  Lines key_ids(const Lines& accounts) {
    Lines out;
    for (const std::string& account : accounts) out.push_back(std::to_string(key_id(account)));
    return out;
  }
  Lines journal() {
    Lines out;
    if (rs.open("SELECT 订单编号, 件序, 卡密ID, 状态 FROM 发货日志表 ORDER BY ID")) {
      for (; !rs.at_end(); rs.move_next()) {
        std::string order, state;
        long long unit = -1, key = 0;
        rs.read_text("订单编号", order);
        rs.read_int("件序", unit);
        rs.read_int("卡密ID", key);
        rs.read_text("状态", state);
        out.push_back(order + "/" + std::to_string(unit) + ":" + std::to_string(key) + ":" + state);
      }
    }
    rs.close();
    return out;
  }
  void queue_order(const std::string& number, int units) {
    engine->queue().push_back({0, number, kGame, "买家小王", RowStatus::none, 0, units});
  }
};

TEST_F(UnitsTest, AnOrderOfThreeGetsThreeKeysInOneMessageAndThreeSales) {
  add_keys(kGame, "wz", 4);
  shop.add_paid_order("1001", kGame, "买家小王");
  enable();
  queue_order("1001", 3);
  engine->delivery_pass(PassMode::queue);

  EXPECT_EQ(log(), (Lines{"发送卡密--1001--成功"}));
  EXPECT_EQ(shop.shipped(), (Lines{"1001"}));
  EXPECT_EQ(client.transcript(), (Lines{message_line("买家小王", {"wz1", "wz2", "wz3"})}));
  EXPECT_EQ(sold_keys("1001"), key_ids({"wz1", "wz2", "wz3"}));
  for (const char* account : {"wz1", "wz2", "wz3"}) EXPECT_EQ(used_flag(account), "是") << account;
  EXPECT_EQ(used_flag("wz4"), "否");
  const Lines ids = key_ids({"wz1", "wz2", "wz3"});
  EXPECT_EQ(journal(),
            (Lines{"1001/0:" + ids[0] + ":已发货", "1001/1:" + ids[1] + ":已发货", "1001/2:" + ids[2] + ":已发货"}));
}

TEST_F(UnitsTest, TooFewKeysReserveNothingAndTheWholeOrderWaitsForStock) {
  add_keys(kGame, "wz", 2);
  shop.add_paid_order("1001", kGame, "买家小王");
  enable();
  queue_order("1001", 3);
  engine->delivery_pass(PassMode::queue);

  EXPECT_EQ(log(), (Lines{"发送卡密--" + std::string(kGame) + ":卡密库存不足!"}));
  EXPECT_EQ(engine->retry_list().rows(),
            (std::vector<OrderRow>{{0, "1001", kGame, "买家小王", RowStatus::no_stock, 1, 3}}));
  EXPECT_TRUE(journal().empty());
  EXPECT_TRUE(sales().empty());
  EXPECT_EQ(used_flag("wz1"), "否");
  EXPECT_EQ(used_flag("wz2"), "否");
  EXPECT_EQ(consign_posts(), 0u);
  EXPECT_TRUE(client.transcript().empty());

  // Stocked up, the resend delivers all three units.
  add_keys(kGame, "xy", 1);
  clear_log();
  engine->delivery_pass(PassMode::resend);
  EXPECT_EQ(log(), (Lines{"重发送卡密--1001--成功"}));
  EXPECT_EQ(sold_keys("1001"), key_ids({"wz1", "wz2", "xy1"}));
  EXPECT_EQ(client.transcript(), (Lines{message_line("买家小王", {"wz1", "wz2", "xy1"})}));
}

TEST_F(UnitsTest, TheStockAlertOfAnOrderShortOfKeysLastsUntilItCanBeDelivered) {
  engine->set_low_stock_threshold(1);
  add_keys(kGame, "wz", 2);
  shop.add_paid_order("1001", kGame, "买家小王");
  enable();
  queue_order("1001", 3);
  engine->delivery_pass(PassMode::queue);
  engine->delivery_pass(PassMode::resend);  // two keys are above the threshold, not enough for the order
  add_keys(kGame, "xy", 1);
  engine->delivery_pass(PassMode::resend);

  Lines health;
  for (const std::string& line : log())
    if (line.starts_with("店铺提醒--")) health.push_back(line);
  EXPECT_EQ(health, (Lines{"店铺提醒--" + std::string(kGame) + "--可用的卡密不足3个,订单1001等待发货,请补充卡密!",
                           "店铺提醒--" + std::string(kGame) + "--库存已补充到3个",
                           "店铺提醒--" + std::string(kGame) + "--库存只剩0个(提醒下限1个),请及时补充卡密!"}));
  EXPECT_EQ(sold_keys("1001").size(), 3u);
}

TEST_F(UnitsTest, AThreeUnitDeliveryLeftOpenIsSettledAsOne) {
  struct Case {
    const char* name;
    Progress progress;  // how far the earlier run got
    OrderState state;   // of 1001 on the marketplace when the next run starts
    bool sold;          // else every key is free again
    bool message;       // the buyer gets one message with the three keys
  };
  const Case cases[] = {
      {"reserved, still waiting: delivered with its keys", Progress::reserved, OrderState::paid, true, true},
      {"posted and shipped: recorded, the message sent", Progress::posting, OrderState::shipped, true, true},
      {"message sent, sale not recorded: recorded", Progress::message_sent, OrderState::shipped, true, false},
      {"never posted, closed: every key free", Progress::reserved, OrderState::closed, false, false},
  };
  add_keys(kGame, "wz", 4);
  const Lines accounts = {"wz1", "wz2", "wz3"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db.execute("DELETE FROM 出售记录表") && db.execute("DELETE FROM 发货日志表") &&
                db.execute("UPDATE 卡密表 SET 是否已使用 = '否'"));
    {
      delivery::CardKeyStore earlier(dir.database(), {});
      const auto keys = earlier.pick(kGame, 3);
      ASSERT_TRUE(keys && keys->size() == 3u);
      const auto id = earlier.reserve(*keys, "1001", kGame, "买家小王", clock.clock()());
      ASSERT_TRUE(id);
      if (c.progress != Progress::reserved) {
        ASSERT_TRUE(earlier.set_progress(*id, c.progress));
      }
    }
    shop.add_order({"1001", kGame, "买家小王", c.state});
    remake_engine();
    const size_t sent_before = client.transcript().size();
    enable();
    for (int pass = 0; pass < 2; ++pass) engine->delivery_pass(PassMode::queue);

    const Lines sent = client.transcript();
    EXPECT_EQ(Lines(sent.begin() + sent_before, sent.end()),
              c.message ? Lines{message_line("买家小王", accounts)} : Lines{});
    EXPECT_EQ(sold_keys("1001"), c.sold ? key_ids(accounts) : Lines{});
    for (const std::string& account : accounts) EXPECT_EQ(used_flag(account), c.sold ? "是" : "否") << account;
    EXPECT_EQ(used_flag("wz4"), "否");
    for (const std::string& row : journal()) EXPECT_TRUE(row.ends_with(c.sold ? ":已发货" : ":已取消")) << row;
    EXPECT_EQ(journal().size(), 3u);
    EXPECT_TRUE(engine->owed_messages().rows().empty());
  }
}

TEST_F(UnitsTest, AJournalFromBeforeUnitsTakesThemAndStillRefusesTwoOpenDeliveriesOfAnOrder) {
  add_keys(kGame, "wz", 6);
  // The journal as it stood before units: one open delivery of 1001 holding wz1.
  ASSERT_TRUE(db.execute("DROP TABLE 发货日志表"));
  for (const char* sql : {
           "CREATE TABLE 发货日志表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 订单编号 TEXT NOT NULL, 商品名称 TEXT, "
           "买家旺旺 TEXT, 商品名ID INTEGER, 卡密ID INTEGER NOT NULL, 状态 TEXT NOT NULL, 开始时间 TEXT, 进度 TEXT NOT "
           "NULL DEFAULT '消息已发送', 消息失败次数 INTEGER NOT NULL DEFAULT 0)",
           "CREATE UNIQUE INDEX 发货日志表_发货中卡密 ON 发货日志表 (卡密ID) WHERE 状态 = '发货中'",
           "CREATE UNIQUE INDEX 发货日志表_发货中订单 ON 发货日志表 (订单编号) WHERE 状态 = '发货中'",
           "CREATE INDEX 发货日志表_待发消息 ON 发货日志表 (ID) WHERE 进度 = '待发消息'",
       })
    ASSERT_TRUE(db.execute(sql)) << sql;
  ASSERT_TRUE(
      db.execute("INSERT INTO 发货日志表 (订单编号, 商品名称, 买家旺旺, 商品名ID, 卡密ID, 状态, 进度) "
                 "VALUES ('1001', ?, '买家小王', ?, ?, '发货中', '发货已提交')",
                 {store::db_text(kGame), store::db_int(add_item(kGame)), store::db_int(key_id("wz1"))}));
  db.close();

  delivery::CardKeyStore store(dir.database(), {});
  const auto picked = store.pick(kGame, 3);
  ASSERT_TRUE(picked && picked->size() == 3u);
  const std::vector<delivery::CardKey>& three = *picked;
  EXPECT_EQ(three.front().account, "wz2");
  const auto id = store.reserve(three, "1002", kGame, "买家小李", clock.clock()());
  ASSERT_TRUE(id);
  // A second delivery of either order is refused, whatever its units; so is a key already held.
  const auto picked_more = store.pick(kGame, 2);
  ASSERT_TRUE(picked_more && picked_more->size() == 2u);
  const std::vector<delivery::CardKey>& more = *picked_more;
  EXPECT_FALSE(store.reserve(more, "1002", kGame, "买家小李", clock.clock()()));
  EXPECT_FALSE(store.reserve(more, "1001", kGame, "买家小王", clock.clock()()));
  EXPECT_FALSE(store.reserve(std::vector{more[0], three[1]}, "1003", kGame, "买家小张", clock.clock()()));
  EXPECT_EQ((*store.pick(kGame, 2)).front().account, "wz5");  // nothing of the refused ones stayed reserved

  const auto open_now = store.open_reservations();
  ASSERT_TRUE(open_now);
  const std::vector<delivery::Reservation>& open = *open_now;
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].order_number, "1001");
  ASSERT_EQ(open[0].keys.size(), 1u);
  EXPECT_EQ(open[0].keys[0].account, "wz1");
  EXPECT_EQ(open[0].progress, Progress::posting);
  EXPECT_EQ(open[1].id, *id);
  ASSERT_EQ(open[1].keys.size(), 3u);
  EXPECT_EQ(open[1].keys[2].account, "wz4");
  EXPECT_TRUE(store.record_sale(open[1].keys, *id, "1002", "买家小李", clock.clock()()));
  EXPECT_EQ(store.open_reservations()->size(), 1u);
}

}  // namespace
}  // namespace varnel::testing
