// The card-key page's listing over a million unused keys of one item, through the page's logic.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "records/card_key_stock.h"
#include "records/list_pager.h"
#include "store/db_bulk_insert.h"
#include "store/db_connection.h"
#include "store/db_recordset.h"
#include "store/schema.h"

using namespace varnel;

namespace {

constexpr int kKeys = 1'000'000;
constexpr int kPages = kKeys / 100;
const char* const kItem = "测试商品 月卡";

bool insert_keys(store::DbConnection& db) {
  if (!db.begin_transaction()) return false;
  store::DbBulkInsert insert(db, "卡密表", {"帐号", "密码", "商品名ID", "是否已使用"});
  for (int i = 0; i < kKeys; ++i)
    if (!insert.add({store::db_text("account" + std::to_string(i)), store::db_text("pw" + std::to_string(i * 7919LL)),
                     store::db_int(1), store::db_text("否")}))
      return false;
  return insert.finish() && db.commit_transaction();
}

store::DbConnection& million_unused_keys() {
  static store::DbConnection db;
  static const bool made = [] {
    const auto dir = std::filesystem::temp_directory_path() / "varnel-bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "listing.mdb").string();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    return db.create(path, store::kDatabasePassword) && store::create_schema(db) &&
           db.execute("INSERT INTO 商品名表 (商品名称) VALUES (?)", {store::db_text(kItem)}) && insert_keys(db);
  }();
  if (!made) std::abort();
  return db;
}

// The page's logic over the window thread's recordset (pager, listing, stock line), started with pages of 100.
struct Listing {
  Listing() : pager(rs, [this](int page) { return list(page); }) {
    rs.attach(million_unused_keys());
    pager.start("100");
  }
  std::optional<records::PageShown> list(int page) {
    std::optional<records::CardKeyListing> keys = records::list_card_keys(rs, kItem, false, page);
    if (!keys) return std::nullopt;
    // The page counts the stock line with every listing.
    if (!stock.count(million_unused_keys(), rs, kItem)) return std::nullopt;
    rows = keys->rows.size();
    last_account = keys->rows.empty() ? std::string() : keys->rows.back().account;
    return keys->shown;
  }
  // "跳" with the last page typed.
  bool list_last_page() {
    const std::string last = std::to_string(kPages);
    const auto shown = pager.press(records::PagerButton::jump, last, last);
    return shown && *shown == records::PageShown{kPages, kPages} && rows == 100 &&
           last_account == "account" + std::to_string(kKeys - 1);
  }

  store::DbRecordset rs;
  records::ListPager pager;
  records::StockCounter stock;
  size_t rows = 0;
  std::string last_account;
};

void BM_CardKeyListingLast(benchmark::State& state) {
  Listing listing;
  for (auto _ : state)
    if (!listing.list_last_page()) state.SkipWithError("wrong page");
}
BENCHMARK(BM_CardKeyListingLast)->Unit(benchmark::kMillisecond);

// The first listing after the data changed (a delivery, an import) builds the page index again.
void BM_CardKeyListingLastAfterChange(benchmark::State& state) {
  Listing listing;
  for (auto _ : state) {
    state.PauseTiming();
    if (!million_unused_keys().execute("UPDATE 卡密表 SET 密码=密码 WHERE ID=1"))
      state.SkipWithError("no change written");
    state.ResumeTiming();
    if (!listing.list_last_page()) state.SkipWithError("wrong page");
  }
}
BENCHMARK(BM_CardKeyListingLastAfterChange)->Unit(benchmark::kMillisecond);

// Counting the stock line afresh, as after a change of the data or of the item.
void BM_CardKeyListingStockCount(benchmark::State& state) {
  store::DbRecordset rs;
  rs.attach(million_unused_keys());
  for (auto _ : state) {
    const auto counts = records::count_stock(rs, kItem);
    if (!counts || counts->unused != kKeys) state.SkipWithError("wrong counts");
  }
}
BENCHMARK(BM_CardKeyListingStockCount)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
