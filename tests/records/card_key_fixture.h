#pragma once
// What the card-key tests write into the run directory and read back from its database.

#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "records/card_key_stock.h"
#include "records_fixture.h"

namespace varnel::testing {

struct StockRow {
  std::string item, account, password, used;
  friend bool operator==(const StockRow&, const StockRow&) = default;
  friend void PrintTo(const StockRow& r, std::ostream* os) {
    *os << "{" << r.item << ", '" << r.account << "', '" << r.password << "', " << r.used << "}";
  }
};

class CardKeyTest : public RecordsTest {
 protected:
  std::string write_file(const std::string& name, const std::string& bytes) {
    const std::string path = run_dir.file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Every card key with its item name, in ID order.
  std::vector<StockRow> stock() {
    std::vector<StockRow> rows;
    if (!rs.open(
            "SELECT 商品名称, 帐号, 密码, 是否已使用 FROM 卡密表 LEFT JOIN 商品名表 ON 商品名表.ID = 卡密表.商品名ID "
            "ORDER BY 卡密表.ID"))
      return rows;
    for (; !rs.at_end(); rs.move_next()) {
      StockRow r;
      rs.read_text("商品名称", r.item);
      rs.read_text("帐号", r.account);
      rs.read_text("密码", r.password);
      rs.read_text("是否已使用", r.used);
      rows.push_back(r);
    }
    rs.close();
    return rows;
  }
  std::vector<std::string> items() { return records::item_names(rs); }

  void add_key(const std::string& item, const std::string& account, const std::string& password,
               const std::string& used = "否") {
    ASSERT_TRUE(db.execute("INSERT OR IGNORE INTO 商品名表 (商品名称) VALUES (?)", {store::db_text(item)}));
    ASSERT_TRUE(db.execute(
        "INSERT INTO 卡密表 (帐号, 密码, 商品名ID, 是否已使用) SELECT ?, ?, ID, ? FROM 商品名表 WHERE 商品名称 = ?",
        {store::db_text(account), store::db_text(password), store::db_text(used), store::db_text(item)}));
  }

  // The database refuses to store such a row (in 卡密表 or 商品名表), as a full disk would.
  void refuse_insert(const std::string& table, const std::string& when) {
    ASSERT_TRUE(db.execute("CREATE TRIGGER refuse BEFORE INSERT ON " + table + " WHEN " + when +
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  }

  std::vector<std::string> take_log() { return std::exchange(log, {}); }
};

}  // namespace varnel::testing
