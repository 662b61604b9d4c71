#pragma once
// A run directory with the shipped database, the window thread's connection and recordset, and the log
// lines a test reads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "delivery/app_state.h"
#include "run_dir.h"
#include "store/db_connection.h"
#include "store/db_recordset.h"
#include "store/db_statement.h"
#include "store/schema.h"

namespace varnel::testing {

class RecordsTest : public ::testing::Test {
 protected:
  RecordsTest() {
    EXPECT_TRUE(db.open(run_dir.database(), store::kDatabasePassword));
    rs.attach(db);
  }

  long long add_item(const std::string& name) {
    EXPECT_TRUE(db.execute("INSERT INTO 商品名表 (商品名称) VALUES (?)", {store::db_text(name)}));
    return db.last_insert_id();
  }
  // Keys named prefix0, prefix1, ... with passwords p-prefix0, ...
  void add_keys(long long item_id, int count, bool used, const std::string& prefix) {
    ASSERT_TRUE(db.begin_transaction());
    store::DbStatement insert(db, "INSERT INTO 卡密表 (帐号, 密码, 商品名ID, 是否已使用) VALUES (?, ?, ?, ?)");
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(
          insert.run({store::db_text(prefix + std::to_string(i)), store::db_text("p-" + prefix + std::to_string(i)),
                      store::db_int(item_id), store::db_text(used ? "是" : "否")}));
    ASSERT_TRUE(db.commit_transaction());
  }

  RunDir run_dir;
  store::DbConnection db;
  store::DbRecordset rs;
  delivery::AppState state;
  std::vector<std::string> log;
};

}  // namespace varnel::testing
