// The card-key import of a million-line GBK file, end to end, beside the same file stored one composed
// INSERT per line (each statement compiled anew) inside one transaction.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "records/card_key_import.h"
#include "records/card_key_text.h"
#include "store/db_connection.h"
#include "store/db_recordset.h"
#include "store/schema.h"
#include "text/encoding.h"

using namespace varnel;

namespace {

constexpr int kLines = 1'000'000;
constexpr const char* kItem = "王者荣耀点卡100元";

std::filesystem::path bench_dir() {
  const auto dir = std::filesystem::temp_directory_path() / "varnel-bench";
  std::filesystem::create_directories(dir);
  return dir;
}

// A GB18030 file of a million "帐号@密码" lines, made once.
const std::string& key_file() {
  static const std::string path = [] {
    const std::string p = (bench_dir() / "keys-1m.txt").string();
    std::string text;
    text.reserve(static_cast<size_t>(kLines) * 40);
    for (int i = 0; i < kLines; ++i)
      text += "点卡帐号" + std::to_string(100000000 + i) + "@密码" + std::to_string(i * 7919LL % 1000003) + "x\r\n";
    std::ofstream(p, std::ios::binary) << text::utf8_to_gb(text).value();
    return p;
  }();
  return path;
}

// A copy of the shipped database, fresh for each run.
std::string fresh_database() {
  static const std::string shipped = [] {
    const std::string p = (bench_dir() / "import-shipped.mdb").string();
    std::filesystem::remove(p);
    return store::make_shipped_database(p) ? p : std::string();
  }();
  const std::string path = (bench_dir() / "import.mdb").string();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  if (shipped.empty() || !std::filesystem::copy_file(shipped, path)) return {};
  return path;
}

void BM_ImportCardKeyFile(benchmark::State& state) {
  const std::string file = key_file();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string db = fresh_database();
    state.ResumeTiming();
    const records::ImportResult r =
        records::import_card_keys({db, file, "@", kItem}, {[](size_t) { return true; }, {}});
    if (r.outcome != records::ImportOutcome::succeeded || r.stored != static_cast<size_t>(kLines))
      state.SkipWithError("import failed");
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ImportCardKeyFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The file stored statement by statement, each composed from the values and compiled for its one line.
bool import_literally(const std::string& db_path, const std::string& file) {
  store::DbConnection db;
  if (!db.open(db_path, store::kDatabasePassword) || !db.begin_transaction()) return false;
  store::DbRecordset rs;
  rs.attach(db);
  const std::string find = std::string("select * from 商品名表 where 商品名称='") + kItem + "'";
  long long id = 0;
  if (!(rs.open(find) && !rs.at_end()) &&
      !db.execute(std::string("insert into 商品名表(商品名称) VALUES ('") + kItem + "')"))
    return false;
  if (!rs.open(find) || !rs.read_int("ID", id)) return false;
  rs.close();
  std::ifstream in(file, std::ios::binary);
  const std::string text = text::gb_to_utf8(std::string(std::istreambuf_iterator<char>(in), {})).value();
  for (std::string_view line : records::split_at(text, "\r\n")) {
    const auto parts = records::split_at(line, "@");
    if (parts.size() != 2) return false;
    if (!db.execute("INSERT INTO 卡密表 (帐号,密码,商品名ID,是否已使用) VALUES ('" + std::string(parts[0]) + "','" +
                    std::string(parts[1]) + "','" + std::to_string(id) + "','否')")) {
      db.rollback_transaction();
      return false;
    }
  }
  return db.commit_transaction();
}

void BM_ImportCardKeyFileLiteral(benchmark::State& state) {
  const std::string file = key_file();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string db = fresh_database();
    state.ResumeTiming();
    if (!import_literally(db, file)) state.SkipWithError("literal import failed");
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ImportCardKeyFileLiteral)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
