// The sales page's searches, chart and export over a million sales to 2,000 buyers on 365 days, through the
// page's logic.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "records/list_pager.h"
#include "records/sales.h"
#include "store/db_bulk_insert.h"
#include "store/db_connection.h"
#include "store/db_recordset.h"
#include "store/schema.h"

using namespace varnel;

namespace {

constexpr int kSales = 1'000'000;
constexpr int kBuyers = 2'000;
constexpr int kDays = 365;
constexpr int kItems = 20;

std::string day(int n) {  // day 0 is 2026-01-01
  const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  while (n >= month_days[month]) n -= month_days[month++];
  char text[11];
  std::snprintf(text, sizeof text, "2026-%02d-%02d", month + 1, n + 1);
  return text;
}

bool insert_sales(store::DbConnection& db) {
  if (!db.begin_transaction()) return false;
  for (int i = 1; i <= kItems; ++i)
    if (!db.execute("INSERT INTO 商品名表 (商品名称) VALUES (?)", {store::db_text("商品 " + std::to_string(i))}))
      return false;
  store::DbBulkInsert insert(db, "出售记录表", {"买家旺旺", "订单编号", "状态", "商品名ID", "发货日期", "发货时间"});
  // In delivery order: the days ascend with the IDs.
  for (int i = 0; i < kSales; ++i)
    if (!insert.add({store::db_text("buyer" + std::to_string(i % kBuyers)), store::db_text(std::to_string(9000000 + i)),
                     store::db_text("等待买家收货"), store::db_int(1 + i % kItems),
                     store::db_text(day(static_cast<int>(static_cast<long long>(i) * kDays / kSales))),
                     store::db_text(std::to_string(i % 24) + "时" + std::to_string(i % 60) + "分5秒")}))
      return false;
  return insert.finish() && db.commit_transaction();
}

store::DbConnection& million_sales() {
  static store::DbConnection db;
  static const bool made = [] {
    const auto dir = std::filesystem::temp_directory_path() / "varnel-bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "sales.mdb").string();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    return db.create(path, store::kDatabasePassword) && store::create_schema(db) && insert_sales(db);
  }();
  if (!made) std::abort();
  return db;
}

// The sales list's paging over the window thread's recordset, started with pages of 100.
struct SalesList {
  explicit SalesList(records::SalesSearch s)
      : search(std::move(s)), pager(rs, [this](int page) { return list(page); }) {
    rs.attach(million_sales());
    pager.start("100");
  }
  std::optional<records::PageShown> list(int page) {
    records::SalesListing listing = records::list_sales(rs, search, page);
    rows = listing.rows.size();
    return listing.shown;
  }
  // "跳" with a page beyond the last typed: lands on the last.
  std::optional<records::PageShown> last_page() { return pager.press(records::PagerButton::jump, "99999", "99999"); }

  records::SalesSearch search;
  store::DbRecordset rs;
  records::ListPager pager;
  size_t rows = 0;
};

void BM_SalesSearchBuyer(benchmark::State& state) {
  SalesList list({records::kSearchByBuyer, "buyer1234", {}, {}});
  for (auto _ : state) {
    const auto shown = list.pager.start("100");
    if (!shown || shown->page_count != 5 || list.rows != 100) state.SkipWithError("wrong listing");
  }
}
BENCHMARK(BM_SalesSearchBuyer)->Unit(benchmark::kMillisecond);

void BM_SalesSearchRangeLastPage(benchmark::State& state) {
  SalesList list({records::kSearchByOrder, "", day(100), day(129)});
  for (auto _ : state) {
    const auto shown = list.last_page();
    if (!shown || shown->page != shown->page_count || shown->page_count < 800) state.SkipWithError("wrong page");
  }
}
BENCHMARK(BM_SalesSearchRangeLastPage)->Unit(benchmark::kMillisecond);

void BM_SalesSearchAllLastPage(benchmark::State& state) {
  SalesList list({records::kSearchByOrder, "", {}, {}});
  for (auto _ : state) {
    const auto shown = list.last_page();
    if (!shown || shown->page != kSales / 100 || list.rows != 100) state.SkipWithError("wrong page");
  }
}
BENCHMARK(BM_SalesSearchAllLastPage)->Unit(benchmark::kMillisecond);

void BM_SalesChart30Days(benchmark::State& state) {
  store::DbRecordset rs;
  rs.attach(million_sales());
  for (auto _ : state) {
    const auto days = records::sales_per_day(rs, {2026, 12, 31}, 30);
    if (!days || days->size() != 30 || days->back().sales == 0) state.SkipWithError("wrong chart");
  }
}
BENCHMARK(BM_SalesChart30Days)->Unit(benchmark::kMillisecond);

void BM_ExportSales(benchmark::State& state) {
  store::DbRecordset rs;
  rs.attach(million_sales());
  long long rows = 0;
  for (auto _ : state) {
    std::ostringstream out;
    const auto written = records::export_sales(rs, {records::kSearchByOrder, "", {}, {}}, out);
    if (!written || *written != kSales) state.SkipWithError("wrong export");
    rows += written.value_or(0);
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportSales)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
