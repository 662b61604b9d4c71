#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <limits>

#include "store/db_recordset.h"
#include "store_fixture.h"

using namespace varnel::store;
using varnel::testing::StoreTest;

class RecordsetTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    rs_.attach(db_);
  }
  void insert_keys(int n) {
    ASSERT_TRUE(db_.begin_transaction());
    for (int i = 1; i <= n; ++i)
      ASSERT_TRUE(db_.execute("INSERT INTO 卡密表 (帐号, 密码, 商品名ID, 是否已使用) VALUES (?, 'pw', 1, '否')",
                              {db_text("acc" + std::to_string(i))}));
    ASSERT_TRUE(db_.commit_transaction());
  }
  DbRecordset rs_;
};

TEST_F(RecordsetTest, ASelectionIsReadAndAStatementThatWritesIsRefusedUnrun) {
  ASSERT_TRUE(db_.execute("INSERT INTO 黑名单表 (黑名单) VALUES ('pinto')"));
  // A value containing "into" is still a selection.
  ASSERT_TRUE(rs_.open("select * from 黑名单表 where 黑名单='pinto'"));
  EXPECT_TRUE(rs_.is_open());
  EXPECT_EQ(rs_.record_count(), 1);
  for (const char* writes : {"delete from 黑名单表 where 黑名单='pinto'", "INSERT INTO 黑名单表 (黑名单) VALUES ('x')",
                             "WITH t AS (SELECT 1) DELETE FROM 黑名单表"}) {
    EXPECT_FALSE(rs_.open(writes)) << writes;
    EXPECT_TRUE(rs_.failed()) << writes;
    EXPECT_FALSE(rs_.is_open()) << writes;
  }
  ASSERT_TRUE(rs_.open("select * from 黑名单表"));
  EXPECT_EQ(rs_.record_count(), 1);
}

TEST_F(RecordsetTest, EmptyAndFailedResults) {
  ASSERT_TRUE(rs_.open("select * from 卡密表"));
  EXPECT_EQ(rs_.record_count(), 0);
  EXPECT_TRUE(rs_.at_end());
  EXPECT_EQ(rs_.page_count(), 0);
  EXPECT_EQ(rs_.go_to_page(1), 0);  // no valid page on an empty result

  EXPECT_FALSE(rs_.open("select * from no_such_table"));
  EXPECT_FALSE(rs_.is_open());
  EXPECT_EQ(rs_.record_count(), 0);
  EXPECT_FALSE(rs_.at_end());
  std::string text = "stale";
  EXPECT_FALSE(rs_.read_text("帐号", text));
  EXPECT_EQ(text, "");
}

TEST_F(RecordsetTest, ReadsTextAndTruncatedIntegers) {
  ASSERT_TRUE(db_.execute("CREATE TABLE nums (v, t)"));
  ASSERT_TRUE(db_.execute("INSERT INTO nums VALUES (3.9, 'x'), (-3.9, NULL), ('12.5', '卡密'), ('abc', '')"));
  ASSERT_TRUE(rs_.open("select * from nums"));
  struct Row {
    bool int_ok;
    long long v;
    bool text_ok;
    const char* t;
  } rows[] = {{true, 3, true, "x"}, {true, -3, false, ""}, {true, 12, true, "卡密"}, {false, 0, true, ""}};
  for (const Row& row : rows) {
    ASSERT_FALSE(rs_.at_end());
    long long v = 77;
    std::string t = "stale";
    EXPECT_EQ(rs_.read_int("v", v), row.int_ok);
    EXPECT_EQ(v, row.v);
    EXPECT_EQ(rs_.read_text("t", t), row.text_ok);
    EXPECT_EQ(t, row.t);
    EXPECT_FALSE(rs_.read_text("no_such_column", t));
    EXPECT_TRUE(rs_.move_next());
  }
  EXPECT_TRUE(rs_.at_end());
  EXPECT_FALSE(rs_.move_next());
}

TEST_F(RecordsetTest, PagingClampsAndPageSizeSurvivesReopening) {
  insert_keys(25);
  EXPECT_EQ(rs_.page_size(10), 10);
  rs_.close();
  EXPECT_EQ(rs_.page_size(0), 10);  // refused
  EXPECT_EQ(rs_.page_size(-3), 10);
  ASSERT_TRUE(rs_.open("select * from 卡密表"));
  EXPECT_EQ(rs_.page_size(), 10);
  EXPECT_EQ(rs_.record_count(), 25);
  EXPECT_EQ(rs_.page_count(), 3);
  EXPECT_EQ(rs_.go_to_page(5), 3);  // beyond the last lands on the last
  std::string account;
  ASSERT_TRUE(rs_.read_text("帐号", account));
  EXPECT_EQ(account, "acc21");
  int rows = 0;
  for (; !rs_.at_end(); rs_.move_next()) ++rows;
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(rs_.go_to_page(2), 2);
  ASSERT_TRUE(rs_.read_text("帐号", account));
  EXPECT_EQ(account, "acc11");
  EXPECT_EQ(rs_.go_to_page(0), 2);  // no bound from below: the position stays
  EXPECT_EQ(rs_.go_to_page(), 2);
}

TEST_F(RecordsetTest, AParameterisedSelectionPagesWithItsValues) {
  insert_keys(12);
  ASSERT_TRUE(db_.execute("UPDATE 卡密表 SET 是否已使用='是' WHERE ID <= 2"));
  rs_.page_size(4);
  ASSERT_TRUE(rs_.open("select * from 卡密表 where 是否已使用=? and 商品名ID=?", {db_text("否"), db_int(1)}));
  EXPECT_EQ(rs_.record_count(), 10);
  EXPECT_EQ(rs_.go_to_page(3), 3);
  std::string account;
  ASSERT_TRUE(rs_.read_text("帐号", account));
  EXPECT_EQ(account, "acc11");
}

TEST_F(RecordsetTest, KeyedPagingFollowsChangesAndPageSizes) {
  insert_keys(25);
  const std::string sql = "select * from 卡密表 where 是否已使用=? order by ID";
  auto first_account_of_page = [&](int page) {
    EXPECT_TRUE(rs_.open_paged(sql, {db_text("否")}, "ID"));
    rs_.go_to_page(page);
    std::string account;
    rs_.read_text("帐号", account);
    return account;
  };
  rs_.page_size(10);
  EXPECT_EQ(first_account_of_page(3), "acc21");
  EXPECT_EQ(rs_.page_count(), 3);
  EXPECT_EQ(first_account_of_page(9), "acc21");  // clamped to the last page
  // A change of the data, from this connection or another, is seen by the next listing.
  ASSERT_TRUE(db_.execute("UPDATE 卡密表 SET 是否已使用='是' WHERE ID <= 5"));
  EXPECT_EQ(first_account_of_page(1), "acc6");
  EXPECT_EQ(rs_.record_count(), 20);
  DbConnection other;
  ASSERT_TRUE(other.open(path_, kDatabasePassword));
  ASSERT_TRUE(other.execute("UPDATE 卡密表 SET 是否已使用='是' WHERE ID <= 15"));
  EXPECT_EQ(first_account_of_page(1), "acc16");
  EXPECT_EQ(rs_.page_count(), 1);
  rs_.page_size(4);
  EXPECT_EQ(first_account_of_page(2), "acc20");
  EXPECT_EQ(rs_.page_count(), 3);
  int rows = 0;
  for (; !rs_.at_end(); rs_.move_next()) ++rows;
  EXPECT_EQ(rows, 6);  // the rest of the result from that page on
}

TEST_F(RecordsetTest, KeyedPagingOnTwoKeysStartsPagesWithinATieOfTheFirst) {
  // Accounts acc1..acc10 on items 3, 1, 2, 1, 3, 2, 1, 3, 2, 1: by item, then ID, with a bound of the
  // statement's own on the first key.
  insert_keys(10);
  const int items[] = {3, 1, 2, 1, 3, 2, 1, 3, 2, 1};
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(db_.execute("UPDATE 卡密表 SET 商品名ID=? WHERE ID=?", {db_int(items[i]), db_int(i + 1)}));
  rs_.page_size(3);
  auto page = [&](int n) {
    EXPECT_TRUE(rs_.open_paged("select ID, 商品名ID, 帐号 from 卡密表 where 商品名ID>=? order by 商品名ID, ID",
                               {db_int(1)}, std::vector<std::string>{"商品名ID", "ID"}));
    EXPECT_EQ(rs_.go_to_page(n), std::min(n, 4));
    std::string rows;
    for (int i = 0; i < 3 && !rs_.at_end(); ++i, rs_.move_next()) {
      std::string account;
      rs_.read_text("帐号", account);
      rows += account + " ";
    }
    return rows;
  };
  EXPECT_EQ(page(1), "acc2 acc4 acc7 ");
  EXPECT_EQ(page(2), "acc10 acc3 acc6 ");
  EXPECT_EQ(page(3), "acc9 acc1 acc5 ");
  EXPECT_EQ(page(4), "acc8 ");
  EXPECT_EQ(page(9), "acc8 ");
  EXPECT_EQ(rs_.page_count(), 4);
}

// abs() of the smallest integer is an error that SQLite raises only when it reaches that row, so a result
// can fail part-way through.
class FailingRecordsetTest : public RecordsetTest {
 protected:
  void SetUp() override {
    RecordsetTest::SetUp();
    ASSERT_TRUE(db_.execute("CREATE TABLE nums (ID INTEGER PRIMARY KEY, v INTEGER)"));
    ASSERT_TRUE(db_.execute("INSERT INTO nums (v) VALUES (1), (2), (-9223372036854775808), (4)"));
  }
  static constexpr const char* kFailsAtRowThree = "select ID, abs(v) as a from nums order by ID";
  static constexpr const char* kFailsWhenCounted = "select ID from nums where abs(v) > 0 order by ID";
};

TEST_F(FailingRecordsetTest, AStepThatFailsIsAnErrorNotTheEndOfTheRows) {
  ASSERT_TRUE(rs_.open(kFailsAtRowThree));
  EXPECT_FALSE(rs_.failed());
  long long a = 0;
  ASSERT_TRUE(rs_.read_int("a", a));
  EXPECT_EQ(a, 1);
  EXPECT_TRUE(rs_.move_next());
  EXPECT_FALSE(rs_.failed());
  EXPECT_FALSE(rs_.move_next());
  EXPECT_TRUE(rs_.failed());
  EXPECT_TRUE(rs_.at_end());  // no row to read, and a loop over the rows ends
  EXPECT_FALSE(rs_.read_int("a", a));
  EXPECT_FALSE(rs_.move_next());
  EXPECT_TRUE(rs_.failed());

  // The next open starts clean; a first step that fails fails the open.
  ASSERT_TRUE(rs_.open("select * from nums"));
  EXPECT_FALSE(rs_.failed());
  EXPECT_FALSE(rs_.open("select abs(v) from nums where v < 0"));
  EXPECT_TRUE(rs_.failed());
  EXPECT_FALSE(rs_.is_open());
  rs_.close();
  EXPECT_FALSE(rs_.failed());
}

TEST_F(FailingRecordsetTest, ACountThatFailsIsNotAnEmptyResult) {
  for (const bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "keyed" : "by offset");
    rs_.page_size(2);
    ASSERT_TRUE(keyed ? rs_.open_paged(kFailsWhenCounted, {}, "ID") : rs_.open(kFailsWhenCounted));
    EXPECT_EQ(rs_.record_count(), -1);
    EXPECT_TRUE(rs_.failed());
    EXPECT_EQ(rs_.page_count(), -1);
    EXPECT_EQ(rs_.go_to_page(2), 0);
    EXPECT_TRUE(rs_.failed());
  }
  // A closed recordset still counts 0 rows, without failing.
  rs_.close();
  EXPECT_EQ(rs_.record_count(), 0);
  EXPECT_FALSE(rs_.failed());
}

TEST_F(RecordsetTest, AHugePageSizeMakesOnePage) {
  insert_keys(25);
  for (const bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "keyed" : "by offset");
    EXPECT_GE(rs_.page_size(std::numeric_limits<int>::max()), 25);
    ASSERT_TRUE(keyed ? rs_.open_paged("select * from 卡密表 order by ID", {}, "ID")
                      : rs_.open("select * from 卡密表"));
    EXPECT_EQ(rs_.page_count(), 1);
    EXPECT_EQ(rs_.go_to_page(3), 1);
    int rows = 0;
    for (; !rs_.at_end(); rs_.move_next()) ++rows;
    EXPECT_EQ(rows, 25);
  }
}

// Another connection commits while go_to_page is working out the page: the page is taken from one index,
// never from two that disagree.
TEST_F(RecordsetTest, KeyedPagingSurvivesACommitInTheMiddleOfAMove) {
  insert_keys(21);
  rs_.page_size(10);
  ASSERT_TRUE(rs_.open_paged("select * from 卡密表 where 是否已使用=? order by ID", {db_text("否")}, "ID"));
  while (!rs_.at_end()) rs_.move_next();  // the whole first listing read: no read left open

  DbConnection other;
  ASSERT_TRUE(other.open(path_, kDatabasePassword));
  // Commits on the other connection as the first statement after the paging index was read starts.
  struct Injection {
    DbConnection* other;
    bool index_read = false;
    bool committed = false;
  } injection{&other};
  sqlite3_trace_v2(
      db_.handle(), SQLITE_TRACE_STMT,
      [](unsigned, void* context, void* stmt, void*) {
        auto& in = *static_cast<Injection*>(context);
        const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (in.index_read && !in.committed) {
          in.committed = true;
          EXPECT_TRUE(in.other->execute("UPDATE 卡密表 SET 是否已使用='是' WHERE ID = 5"));
        }
        if (sql.starts_with("SELECT \"ID\" FROM")) in.index_read = true;
        return 0;
      },
      &injection);

  const int page = rs_.go_to_page(3);
  sqlite3_trace_v2(db_.handle(), 0, nullptr, nullptr);
  ASSERT_TRUE(injection.committed);
  EXPECT_GE(page, 2);
  EXPECT_LE(page, 3);
  std::string account;
  ASSERT_TRUE(rs_.read_text("帐号", account));
  EXPECT_EQ(account, page == 3 ? "acc21" : "acc12");
  // The next look sees the commit.
  EXPECT_EQ(rs_.record_count(), 20);
  EXPECT_EQ(rs_.page_count(), 2);
}

// A connection opened again starts its change counters afresh; a cached index must not take the new
// connection's figures for the old ones.
TEST_F(RecordsetTest, KeyedPagingSeesWhatChangedWhileItsConnectionWasClosed) {
  insert_keys(25);
  rs_.page_size(10);
  const std::string sql = "select * from 卡密表 where 是否已使用=? order by ID";
  ASSERT_TRUE(db_.open(path_, kDatabasePassword));
  ASSERT_TRUE(rs_.open_paged(sql, {db_text("否")}, "ID"));
  EXPECT_EQ(rs_.page_count(), 3);
  rs_.close();
  db_.close();
  {
    DbConnection other;
    ASSERT_TRUE(other.open(path_, kDatabasePassword));
    ASSERT_TRUE(other.execute("UPDATE 卡密表 SET 是否已使用='是' WHERE ID <= 10"));
  }
  ASSERT_TRUE(db_.open(path_, kDatabasePassword));
  ASSERT_TRUE(rs_.open_paged(sql, {db_text("否")}, "ID"));
  EXPECT_EQ(rs_.record_count(), 15);
  EXPECT_EQ(rs_.page_count(), 2);
  EXPECT_EQ(rs_.go_to_page(2), 2);
  std::string account;
  ASSERT_TRUE(rs_.read_text("帐号", account));
  EXPECT_EQ(account, "acc21");
}
