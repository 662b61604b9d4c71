#include "records/card_key_stock.h"

#include "store/db_connection.h"
#include "store/db_recordset.h"

namespace varnel::records {
namespace {

const char* flag(bool used) { return used ? "是" : "否"; }

// Keys whose item row is missing are left out: the join needs the item.
constexpr const char* kAllKeys =
    "select 卡密表.* from 商品名表,卡密表 where (卡密表.是否已使用=?) and 卡密表.商品名ID=商品名表.ID "
    "order by 卡密表.ID";
constexpr const char* kItemKeys =
    "select 卡密表.* from 商品名表,卡密表 where (商品名表.商品名称=? and 卡密表.是否已使用=?) and "
    "卡密表.商品名ID=商品名表.ID order by 卡密表.ID";
constexpr const char* kAllCounts =
    "select 卡密表.是否已使用 as 标志, count(*) as 数量 from 商品名表,卡密表 where 卡密表.商品名ID=商品名表.ID "
    "group by 卡密表.是否已使用";
constexpr const char* kItemCounts =
    "select 卡密表.是否已使用 as 标志, count(*) as 数量 from 商品名表,卡密表 where 商品名表.商品名称=? and "
    "卡密表.商品名ID=商品名表.ID group by 卡密表.是否已使用";

constexpr const char* kItemStocks =
    "select 商品名表.商品名称 as 商品名称, count(case when 卡密表.是否已使用='否' then 1 end) as 未使用, "
    "count(case when 卡密表.是否已使用='是' then 1 end) as 已使用 from 商品名表 left join 卡密表 on "
    "卡密表.商品名ID=商品名表.ID group by 商品名表.ID order by 商品名表.ID";

}  // namespace

std::vector<std::string> item_names(store::DbRecordset& rs) {
  std::vector<std::string> names;
  if (!rs.open("select * from 商品名表 order by ID")) return names;
  const int count = rs.record_count();
  for (int i = 0; i < count && !rs.at_end(); ++i) {
    std::string name;
    rs.read_text("商品名称", name);
    names.push_back(std::move(name));
    rs.move_next();
  }
  rs.close();
  return names;
}

std::optional<CardKeyListing> list_card_keys(store::DbRecordset& rs, const std::string& item, bool used, int page) {
  const bool all = item == kAllItems;
  const store::DbParams params = all ? store::DbParams{store::db_text(flag(used))}
                                     : store::DbParams{store::db_text(item), store::db_text(flag(used))};
  if (!rs.open_paged(all ? kAllKeys : kItemKeys, params, "ID")) return std::nullopt;
  CardKeyListing result;
  result.shown.page = rs.go_to_page(page);
  result.shown.page_count = rs.page_count();
  const int size = rs.page_size();
  for (int i = 0; i < size && rs.is_open() && !rs.at_end(); ++i) {
    CardKeyRow row;
    rs.read_text("帐号", row.account);
    rs.read_text("密码", row.password);
    result.rows.push_back(std::move(row));
    rs.move_next();
  }
  // A page or a count that could not be read is no shorter listing.
  const bool failed = rs.failed();
  rs.close();
  if (failed) return std::nullopt;
  return result;
}

std::optional<StockCounts> count_stock(store::DbRecordset& rs, const std::string& item) {
  const bool all = item == kAllItems;
  if (!rs.open(all ? kAllCounts : kItemCounts, all ? store::DbParams{} : store::DbParams{store::db_text(item)}))
    return std::nullopt;
  StockCounts counts;
  for (; !rs.at_end(); rs.move_next()) {
    std::string used;
    long long n = 0;
    rs.read_text("标志", used);
    rs.read_int("数量", n);
    if (used == flag(true))
      counts.used += n;
    else if (used == flag(false))
      counts.unused += n;
  }
  const bool failed = rs.failed();
  rs.close();
  if (failed) return std::nullopt;
  return counts;
}

std::optional<StockCounts> StockCounter::count(store::DbConnection& db, store::DbRecordset& rs,
                                               const std::string& item) {
  const store::DataVersion version = db.data_version();
  if (counted_at_ == version && item == item_) return counts_;
  std::optional<StockCounts> counts = count_stock(rs, item);
  if (!counts) return std::nullopt;
  // The version read before counting: a change made meanwhile is counted again next time.
  item_ = item;
  counted_at_ = version;
  counts_ = *counts;
  return counts;
}

std::optional<std::vector<ItemStock>> item_stocks(store::DbRecordset& rs) {
  if (!rs.open(kItemStocks)) return std::nullopt;
  std::vector<ItemStock> stocks;
  for (; !rs.at_end(); rs.move_next()) {
    ItemStock stock;
    rs.read_text("商品名称", stock.item);
    rs.read_int("未使用", stock.counts.unused);
    rs.read_int("已使用", stock.counts.used);
    stocks.push_back(std::move(stock));
  }
  const bool failed = rs.failed();
  rs.close();
  if (failed) return std::nullopt;
  return stocks;
}

std::string stock_line(const StockCounts& counts) {
  return "未使用: " + std::to_string(counts.unused) + "   已使用: " + std::to_string(counts.used);
}

}  // namespace varnel::records
