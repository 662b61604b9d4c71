// The backup of a large shop's database (a million card keys, 200,000 sales) beside a plain copy of the
// same file. With nothing left in the log the backup copies the file's bytes too; what it adds is opening the
// database with its key, the checkpoint that proves the file whole, and the switch of the copy's journal.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "records/backup_restore.h"
#include "store/db_bulk_insert.h"
#include "store/db_connection.h"
#include "store/schema.h"

namespace {

namespace fs = std::filesystem;
using varnel::store::db_int;
using varnel::store::db_text;

constexpr int kKeys = 1'000'000;
constexpr int kSales = 200'000;
const varnel::text::LocalTime kToday{2026, 3, 5, 14, 7, 9};

fs::path bench_dir() { return fs::temp_directory_path() / "varnel-bench" / "backup"; }
fs::path run_dir() { return bench_dir() / "run"; }
std::string database() { return (run_dir() / "data" / "data.mdb").string(); }

bool bulk(varnel::store::DbConnection& db, const std::string& table, const std::vector<std::string>& columns, int rows,
          const std::function<varnel::store::DbParams(int)>& row) {
  if (!db.begin_transaction()) return false;
  varnel::store::DbBulkInsert insert(db, table, columns);
  for (int i = 0; i < rows; ++i) {
    if (!insert.add(row(i))) {
      db.rollback_transaction();
      return false;
    }
  }
  return insert.finish() && db.commit_transaction();
}

// The run directory's database, made once per run; its WAL is folded into the file, so the file alone is
// the database for both the backup and the copy.
std::uintmax_t database_bytes() {
  static const std::uintmax_t bytes = [] {
    std::error_code ec;
    fs::remove_all(bench_dir(), ec);
    fs::create_directories(run_dir() / "data");
    varnel::store::DbConnection db;
    const bool made =
        db.create(database(), varnel::store::kDatabasePassword) && varnel::store::create_schema(db) &&
        varnel::store::ensure_delivery_journal(db) &&
        db.execute("INSERT INTO 商品名表 (商品名称) VALUES ('测试商品 月卡')") &&
        bulk(db, "卡密表", {"帐号", "密码", "商品名ID", "是否已使用"}, kKeys,
             [](int i) {
               return varnel::store::DbParams{db_text("account" + std::to_string(i)),
                                              db_text("pw" + std::to_string(i * 7919LL)), db_int(1),
                                              db_text(i < kSales ? "是" : "否")};
             }) &&
        bulk(db, "出售记录表", {"买家旺旺", "订单编号", "状态", "商品名ID", "发货日期", "发货时间", "卡密ID"}, kSales,
             [](int i) {
               return varnel::store::DbParams{db_text("买家" + std::to_string(i % 5000)),
                                              db_text(std::to_string(3190000000000000LL + i)),
                                              db_text("等待买家收货"),
                                              db_int(1),
                                              db_text("2026-03-0" + std::to_string(1 + i % 5)),
                                              db_text("13时5分9秒"),
                                              db_int(i + 1)};
             }) &&
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    db.close();
    if (!made) std::abort();
    return fs::file_size(database());
  }();
  return bytes;
}

void BM_BackupDatabase(benchmark::State& state) {
  const std::uintmax_t bytes = database_bytes();
  const std::string folder = (bench_dir() / "backups").string();
  for (auto _ : state) {
    if (varnel::records::run_backup(run_dir().string(), folder, kToday) != varnel::records::BackupOutcome::done)
      state.SkipWithError("backup failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_BackupDatabase)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

void BM_CopyDatabaseFile(benchmark::State& state) {
  const std::uintmax_t bytes = database_bytes();
  const fs::path target = bench_dir() / "copy.mdb";
  for (auto _ : state) {
    std::error_code ec;
    if (!fs::copy_file(database(), target, fs::copy_options::overwrite_existing, ec)) state.SkipWithError("copy");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CopyDatabaseFile)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
