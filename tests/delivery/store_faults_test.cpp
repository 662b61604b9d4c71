// A database that cannot be read or written under delivery: "could not read" is never taken for "none", and
// a delivery that cannot be noted stops before anything leaves, told as the database's fault.

#include <algorithm>

#include "delivery/card_key_store.h"
#include "delivery_fixture.h"

namespace varnel::testing {
namespace {

using Lines = std::vector<std::string>;
using delivery::Progress;

constexpr const char* kGame = "王者荣耀点卡100元";

class StoreFaultTest : public DeliveryTest {
 protected:
  // Order 1001 of 买家小王 at the head of the queue, two keys in stock.
  void queue_order() {
    add_keys(kGame, "wz", 2);
    shop.add_paid_order("1001", kGame, "买家小王");
    enable();
    engine->detection_pass();
    clear_log();
  }
  // A shipped order of `nick` whose message is owed, as a run that ended after the consignment leaves it.
  void owe_message(const std::string& nick) {
    add_keys(kGame, "wz", 1);
    delivery::CardKeyStore earlier(dir.database(), {});
    const auto keys = earlier.pick(kGame, 1);
    ASSERT_TRUE(keys && keys->size() == 1);
    const auto id = earlier.reserve(*keys, "1001", kGame, nick, clock.clock()());
    ASSERT_TRUE(id && earlier.set_progress(*id, Progress::shipped));
    ASSERT_TRUE(earlier.record_sale(*keys, *id, "1001", nick, clock.clock()()));
    earlier.close();
    enable();
  }
  void expect_paused_for_the_journal() {
    EXPECT_FALSE(state.delivery_enabled);
    EXPECT_EQ(paused_calls, 1);
    EXPECT_TRUE(std::ranges::count(log(), "店铺提醒--自动发货已自行暂停(发货日志未能写入数据库),请处理后重新开始!"));
  }
};

TEST_F(StoreFaultTest, KeysThatCannotBeReadAreNoStockOutAndTheOrderWaits) {
  // The passes' connection opens before the table goes: a database without it would not open at all.
  enable();
  engine->delivery_pass(PassMode::queue);
  queue_order();
  ASSERT_TRUE(db.execute("ALTER TABLE 商品名表 RENAME TO 商品名表_损坏"));
  engine->delivery_pass(PassMode::queue);

  EXPECT_EQ(log(), (Lines{"发送卡密--1001--数据库读取出错,无法选取卡密,订单等待下次发货!"}));
  EXPECT_EQ(numbers(engine->queue()), (Lines{"1001"}));
  EXPECT_EQ(engine->retry_list().size(), 0u);
  EXPECT_EQ(consign_posts(), 0u);
  EXPECT_TRUE(engine->health().open_subjects(delivery::HealthState::low_stock).empty());

  ASSERT_TRUE(db.execute("ALTER TABLE 商品名表_损坏 RENAME TO 商品名表"));
  engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(client.transcript(), (Lines{transcript_line("买家小王", "wz1")}));
}

TEST_F(StoreFaultTest, AReservationThatCannotBeWrittenShipsNothingAndPausesAsTheDatabasesFault) {
  queue_order();
  ASSERT_TRUE(db.execute("CREATE TRIGGER 满 BEFORE INSERT ON 发货日志表 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  engine->delivery_pass(PassMode::queue);

  EXPECT_EQ(log().front(), "发送卡密--1001--发货日志未能写入数据库,未发货,已暂停自动发货!");
  expect_paused_for_the_journal();
  EXPECT_EQ(consign_posts(), 0u);
  EXPECT_EQ(numbers(engine->queue()), (Lines{"1001"}));
  EXPECT_EQ(used_flag("wz1"), "否");
  EXPECT_TRUE(client.transcript().empty());
}

TEST_F(StoreFaultTest, OwedMessagesThatCannotBeReadLeaveTheOperatorsListAndItsStatesAsTheyWere) {
  owe_message("verify-小王");
  for (int pass = 0; pass < 4; ++pass) engine->delivery_pass(PassMode::queue);
  const std::vector<OrderRow> owed = engine->owed_messages().rows();
  ASSERT_EQ(owed.size(), 1u);
  ASSERT_TRUE(engine->health().is_open(delivery::HealthState::message_owed, "1001"));
  clear_log();

  ASSERT_TRUE(db.execute("DROP INDEX 发货日志表_待发消息"));
  engine->delivery_pass(PassMode::queue);
  EXPECT_EQ(engine->owed_messages().rows(), owed);
  EXPECT_TRUE(engine->health().is_open(delivery::HealthState::message_owed, "1001"));
  EXPECT_EQ(log(), Lines{});
}

TEST_F(StoreFaultTest, AnOwedMessageWhoseSendingCannotBeNotedIsNotSentAgainAtEveryPass) {
  owe_message("买家小王");
  ASSERT_TRUE(
      db.execute("CREATE TRIGGER 满 BEFORE UPDATE OF 进度 ON 发货日志表 WHEN NEW.进度 = '消息已发送' "
                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  for (int pass = 0; pass < 3; ++pass) engine->delivery_pass(PassMode::queue);

  EXPECT_EQ(client.transcript(), (Lines{transcript_line("买家小王", "wz1")}));
  EXPECT_EQ(log().front(), "补发卡密--1001--已发出,但未能记入数据库,已暂停自动发货!");
  expect_paused_for_the_journal();
}

}  // namespace
}  // namespace varnel::testing
