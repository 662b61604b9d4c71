#pragma once
// The stock of card keys as the card-key page shows it: the item names, one page of an item's (or every
// item's) used or unused keys, and the counts of both.

#include <optional>
#include <string>
#include <vector>

#include "records/list_pager.h"
#include "store/db_connection.h"

namespace varnel::store {
class DbRecordset;
}  // namespace varnel::store

namespace varnel::records {

// The entry of the item combo that stands for every item.
inline constexpr const char* kAllItems = "全部";

// Every item name, in the order the items were added.
std::vector<std::string> item_names(store::DbRecordset& rs);

struct CardKeyRow {
  std::string account;
  std::string password;
};

struct CardKeyListing {
  std::vector<CardKeyRow> rows;
  PageShown shown;
};

// One page of the card keys of `item` (kAllItems: of every item that has a row in 商品名表) whose used
// flag is `used`, with the page size in force on `rs`; nothing when the statement fails. `rs` is closed
// afterwards.
[[nodiscard]] std::optional<CardKeyListing> list_card_keys(store::DbRecordset& rs, const std::string& item, bool used,
                                                           int page);

struct StockCounts {
  long long unused = 0;
  long long used = 0;
  bool operator==(const StockCounts&) const = default;
};

// The counts of the keys a listing of `item` covers, for either flag.
[[nodiscard]] std::optional<StockCounts> count_stock(store::DbRecordset& rs, const std::string& item);

// The counts for the stock line, counted again only when the item or the data changed since the last
// count: counting a million keys takes far longer than listing a page of them.
class StockCounter {
 public:
  // `rs` is attached to `db`.
  [[nodiscard]] std::optional<StockCounts> count(store::DbConnection& db, store::DbRecordset& rs,
                                                 const std::string& item);

 private:
  std::string item_;
  std::optional<store::DataVersion> counted_at_;
  StockCounts counts_;
};

// One item's line of the stock summary.
struct ItemStock {
  std::string item;
  StockCounts counts;
  bool operator==(const ItemStock&) const = default;
};

// Every item's counts, in the order the items were added (an item without keys too); nothing when the
// statement fails. `rs` is closed afterwards.
std::optional<std::vector<ItemStock>> item_stocks(store::DbRecordset& rs);

// "未使用: N   已使用: M"
std::string stock_line(const StockCounts& counts);

}  // namespace varnel::records
