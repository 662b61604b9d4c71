#include "records/card_key_stock.h"

#include "records_fixture.h"

using namespace varnel;
using namespace varnel::records;

class CardKeyStockTest : public varnel::testing::RecordsTest {};

TEST_F(CardKeyStockTest, ItemNamesInTheOrderTheyWereAdded) {
  EXPECT_TRUE(item_names(rs).empty());
  add_item("周卡");
  add_item("月卡 'VIP'");
  add_item("年卡");
  EXPECT_EQ(item_names(rs), (std::vector<std::string>{"周卡", "月卡 'VIP'", "年卡"}));
}

TEST_F(CardKeyStockTest, AListingCoversTheKeysOfItemsThatHaveARow) {
  const long long week = add_item("周卡");
  const long long month = add_item("月卡");
  add_keys(week, 3, false, "w");
  add_keys(week, 2, true, "wu");
  add_keys(month, 4, false, "m");
  add_keys(999, 5, false, "orphan");  // its item row is gone
  rs.page_size(100);

  struct Case {
    const char* item;
    bool used;
    std::vector<std::string> accounts;
    StockCounts counts;
  };
  const Case cases[] = {
      {"周卡", false, {"w0", "w1", "w2"}, {3, 2}},
      {"周卡", true, {"wu0", "wu1"}, {3, 2}},
      {"全部", false, {"w0", "w1", "w2", "m0", "m1", "m2", "m3"}, {7, 2}},
      {"请选择", false, {}, {0, 0}},
      {"周卡' or '1'='1", false, {}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + (c.used ? " used" : " unused"));
    auto listing = list_card_keys(rs, c.item, c.used, 1);
    ASSERT_TRUE(listing);
    std::vector<std::string> accounts;
    for (const auto& row : listing->rows) {
      accounts.push_back(row.account);
      EXPECT_EQ(row.password, "p-" + row.account);
    }
    EXPECT_EQ(accounts, c.accounts);
    EXPECT_EQ(listing->shown, (PageShown{c.accounts.empty() ? 0 : 1, c.accounts.empty() ? 0 : 1}));
    EXPECT_FALSE(rs.is_open());
    EXPECT_EQ(count_stock(rs, c.item), c.counts);
  }
  EXPECT_EQ(stock_line({7, 2}), "未使用: 7   已使用: 2");
}

TEST_F(CardKeyStockTest, AFailingStatementListsNothing) {
  add_keys(add_item("周卡"), 3, false, "w");
  db.close();
  EXPECT_FALSE(list_card_keys(rs, "周卡", false, 1));
  EXPECT_FALSE(count_stock(rs, "周卡"));
  EXPECT_TRUE(item_names(rs).empty());
}

TEST_F(CardKeyStockTest, TheStockIsCountedAgainWhenItemOrDataChange) {
  const long long week = add_item("周卡");
  add_keys(week, 3, false, "w");
  add_keys(add_item("月卡"), 1, false, "m");
  StockCounter counter;
  EXPECT_EQ(counter.count(db, rs, "周卡"), (StockCounts{3, 0}));
  EXPECT_EQ(counter.count(db, rs, "月卡"), (StockCounts{1, 0}));
  EXPECT_EQ(counter.count(db, rs, "全部"), (StockCounts{4, 0}));

  // A delivery marks a key used over a connection of its own.
  store::DbConnection delivery;
  ASSERT_TRUE(delivery.open(run_dir.database(), store::kDatabasePassword));
  ASSERT_TRUE(delivery.execute("UPDATE 卡密表 SET 是否已使用='是' WHERE 帐号='w0'"));
  EXPECT_EQ(counter.count(db, rs, "全部"), (StockCounts{3, 1}));
  ASSERT_TRUE(db.execute("UPDATE 卡密表 SET 是否已使用='是' WHERE 帐号='w1'"));
  EXPECT_EQ(counter.count(db, rs, "全部"), (StockCounts{2, 2}));
  EXPECT_EQ(counter.count(db, rs, "周卡"), (StockCounts{1, 2}));
}

// A restore opens the connection again, and a new connection starts its change counters afresh: counts
// made before are not taken for the new file's.
TEST_F(CardKeyStockTest, TheStockIsCountedAgainAfterTheConnectionWasOpenedAgain) {
  add_keys(add_item("周卡"), 3, false, "w");
  ASSERT_TRUE(db.open(run_dir.database(), store::kDatabasePassword));
  StockCounter counter;
  EXPECT_EQ(counter.count(db, rs, "周卡"), (StockCounts{3, 0}));
  db.close();
  {
    store::DbConnection other;
    ASSERT_TRUE(other.open(run_dir.database(), store::kDatabasePassword));
    ASSERT_TRUE(other.execute("UPDATE 卡密表 SET 是否已使用='是' WHERE 帐号='w0'"));
  }
  ASSERT_TRUE(db.open(run_dir.database(), store::kDatabasePassword));
  EXPECT_EQ(counter.count(db, rs, "周卡"), (StockCounts{2, 1}));
}
