#include "records/backup_restore.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "records_fixture.h"
#include "store/db_copy.h"
#include "store/db_settings.h"
#include "temp_dir.h"
#include "text/encoding.h"

using namespace varnel;
namespace fs = std::filesystem;

namespace {

const text::LocalTime kDay{2026, 3, 5, 14, 7, 9};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

long long count(store::DbConnection& db, const std::string& table) {
  store::DbRecordset rs;
  rs.attach(db);
  long long n = -1;
  if (rs.open("SELECT count(*) AS n FROM " + table) && !rs.at_end()) rs.read_int("n", n);
  return n;
}

}  // namespace

class BackupRestoreTest : public varnel::testing::RecordsTest {
 protected:
  std::string backup_log() const { return read_file(run_dir.file("data/Database.dat")); }
  std::string backup_record(const std::string& folder) const {
    return *text::utf8_to_gb("备份^*^2026年3月5日^*^" + folder + "/2026年3月5日数据\\data.mdb") + "\r\n";
  }
  // A sound backup of the data as it stands, at a path of the test's own.
  std::string take_copy() {
    EXPECT_EQ(records::run_backup(run_dir.str(), elsewhere.str(), kDay), records::BackupOutcome::done);
    const std::string copy = elsewhere.file("copy.mdb");
    fs::copy_file(records::backup_copy_path(elsewhere.str(), kDay), copy);
    fs::remove(run_dir.file("data/Database.dat"));
    return copy;
  }

  varnel::testing::TempDir elsewhere;
};

TEST_F(BackupRestoreTest, ABackupTakenWhileOrdersAreRecordedIsTheDatabaseAtOneCommit) {
  const long long item = add_item("点卡");
  std::atomic<bool> stop{false};
  std::atomic<int> commits{0};
  // Each transaction records ten sales: a copy of the database at one commit holds a multiple of ten.
  std::thread writer([&] {
    store::DbConnection w;
    ASSERT_TRUE(w.open(run_dir.database(), store::kDatabasePassword));
    while (!stop) {
      ASSERT_TRUE(w.begin_transaction());
      for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(
            w.execute("INSERT INTO 出售记录表 (买家旺旺, 订单编号, 状态, 商品名ID, 发货日期, 发货时间, 卡密ID) "
                      "VALUES ('buyer', 'order', '成功', ?, '2026-03-05', '14时7分9秒', 1)",
                      {store::db_int(item)}));
      ASSERT_TRUE(w.commit_transaction());
      ++commits;
    }
  });
  while (commits < 5) std::this_thread::yield();
  const auto outcome = records::run_backup(run_dir.str(), elsewhere.str(), kDay);
  const int commits_after_backup = commits;
  stop = true;
  writer.join();
  ASSERT_EQ(outcome, records::BackupOutcome::done);

  store::DbConnection copy;
  ASSERT_TRUE(copy.open(records::backup_copy_path(elsewhere.str(), kDay), store::kDatabasePassword));
  EXPECT_TRUE(store::passes_integrity_check(copy));
  const long long sales = count(copy, "出售记录表");
  EXPECT_GT(sales, 0);
  EXPECT_EQ(sales % 10, 0);
  EXPECT_LE(sales, 10LL * commits_after_backup);
}

// While the program's own connection is open and its last commits are still in the log, a backup of data at rest
// is the encrypted file itself.
TEST_F(BackupRestoreTest, ABackupOfDataAtRestIsTheEncryptedFileItself) {
  add_keys(add_item("点卡"), 3, false, "k");
  ASSERT_EQ(records::run_backup(run_dir.str(), elsewhere.str(), kDay), records::BackupOutcome::done);
  const std::string copy_path = records::backup_copy_path(elsewhere.str(), kDay);
  // The key salt that heads the file: a copy made page by page would draw its own.
  EXPECT_EQ(read_file(copy_path).substr(0, 16), read_file(run_dir.database()).substr(0, 16));
  store::DbConnection copy;
  ASSERT_TRUE(copy.open_read_only(copy_path, store::kDatabasePassword));
  EXPECT_TRUE(store::passes_integrity_check(copy));
  EXPECT_EQ(count(copy, "卡密表"), 3);
}

TEST_F(BackupRestoreTest, TwoBackupsInOneDayShareTheDaysFolderAndAreBothRecorded) {
  ASSERT_FALSE(fs::exists(run_dir.file("data/Database.dat")));
  ASSERT_EQ(records::run_backup(run_dir.str(), elsewhere.str(), kDay), records::BackupOutcome::done);
  EXPECT_EQ(backup_log(), backup_record(elsewhere.str()));

  add_keys(add_item("点卡"), 3, false, "k");
  ASSERT_EQ(records::run_backup(run_dir.str(), elsewhere.str(), kDay), records::BackupOutcome::done);
  EXPECT_EQ(backup_log(), backup_record(elsewhere.str()) + backup_record(elsewhere.str()));

  // The second copy replaced the first in the same folder, and it is a database on its own.
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.path()), fs::directory_iterator()), 1);
  const std::string copy_path = records::backup_copy_path(elsewhere.str(), kDay);
  EXPECT_EQ(fs::path(copy_path).parent_path().filename().string(), "2026年3月5日数据");
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(copy_path).parent_path()), fs::directory_iterator()), 1);
  // Encrypted like the data it was taken from.
  EXPECT_EQ(read_file(copy_path).rfind("SQLite format 3", 0), std::string::npos);
  store::DbConnection copy;
  ASSERT_TRUE(copy.open(copy_path, store::kDatabasePassword));
  EXPECT_EQ(count(copy, "卡密表"), 3);

  // Earlier records are kept byte for byte, whatever they hold.
  const std::string earlier = *text::utf8_to_gb("恢复^*^2025年1月2日^*^D:\\旧\\data.mdb") + "\r\n";
  std::ofstream(run_dir.file("data/Database.dat"), std::ios::binary | std::ios::trunc) << earlier;
  ASSERT_EQ(records::run_backup(run_dir.str(), elsewhere.str(), kDay), records::BackupOutcome::done);
  EXPECT_EQ(backup_log(), earlier + backup_record(elsewhere.str()));
}

TEST_F(BackupRestoreTest, NoDatabaseNoCopyNoRecord) {
  db.close();
  fs::remove(run_dir.database());
  EXPECT_EQ(records::run_backup(run_dir.str(), elsewhere.str(), kDay), records::BackupOutcome::no_database);
  EXPECT_FALSE(fs::exists(run_dir.file("data/Database.dat")));
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST_F(BackupRestoreTest, ACopyThatCannotBeWrittenFailsAndIsNotRecorded) {
  // The day's folder cannot be made where a file stands.
  std::ofstream(elsewhere.file("2026年3月5日数据")) << "a file";
  EXPECT_EQ(records::run_backup(run_dir.str(), elsewhere.str(), kDay), records::BackupOutcome::failed);
  EXPECT_FALSE(fs::exists(run_dir.file("data/Database.dat")));
}

TEST_F(BackupRestoreTest, ARestoredCopyIsInUseAtOnceOnTheConnectionsAlreadyOpen) {
  add_keys(add_item("点卡"), 4, false, "kept");
  const std::string copy = take_copy();
  ASSERT_TRUE(db.execute("DELETE FROM 卡密表"));

  ASSERT_EQ(records::run_restore(run_dir.str(), copy, kDay, state.delivery_lock, state.import_lock),
            records::RestoreOutcome::done);
  EXPECT_EQ(count(db, "卡密表"), 4);
  EXPECT_TRUE(store::passes_integrity_check(db));
  EXPECT_EQ(backup_log(), *text::utf8_to_gb("恢复^*^2026年3月5日^*^" + copy) + "\r\n");
  // The data kept aside meanwhile is gone once the restored data has proved sound.
  for (const auto& entry : fs::directory_iterator(run_dir.path() / "data"))
    EXPECT_EQ(entry.path().filename().string().find("data.mdb.bak"), std::string::npos) << entry.path();
  // The copy restored from is left as it was chosen.
  store::DbConnection reopened;
  ASSERT_TRUE(reopened.open(run_dir.database(), store::kDatabasePassword));
  EXPECT_EQ(count(reopened, "卡密表"), 4);
}

TEST_F(BackupRestoreTest, ACopyFromBeforeTheJournalAndTheSettingsTableIsRestoredAndGetsThem) {
  const std::string old_copy = elsewhere.file("old.mdb");
  fs::copy_file(VARNEL_SHIPPED_DB, old_copy);  // five tables, as copies were made before the journal
  ASSERT_TRUE(store::write_secret(db, "smtp_password", "在用的"));
  ASSERT_EQ(records::run_restore(run_dir.str(), old_copy, kDay, state.delivery_lock, state.import_lock),
            records::RestoreOutcome::done);
  EXPECT_EQ(count(db, "发货日志表"), 0);
  EXPECT_EQ(count(db, "用户表"), 1);
  EXPECT_EQ(count(db, "设置表"), 0);
  EXPECT_TRUE(store::write_secret(db, "smtp_password", "新的"));
}

TEST_F(BackupRestoreTest, ASecretOfTheSettingsTableTravelsWithTheCopy) {
  ASSERT_TRUE(store::write_secret(db, "smtp_password", "备份时的"));
  const std::string copy = take_copy();
  ASSERT_TRUE(store::write_secret(db, "smtp_password", "后来的"));
  ASSERT_EQ(records::run_restore(run_dir.str(), copy, kDay, state.delivery_lock, state.import_lock),
            records::RestoreOutcome::done);
  EXPECT_EQ(store::read_secret(db, "smtp_password").value, "备份时的");
}

TEST_F(BackupRestoreTest, ARestoreWhileAnImportRunsReplacesNothingAndSaysWhy) {
  const std::string copy = take_copy();
  add_keys(add_item("点卡"), 4, false, "kept");
  {
    std::lock_guard importing(state.import_lock);
    EXPECT_EQ(records::run_restore(run_dir.str(), copy, kDay, state.delivery_lock, state.import_lock),
              records::RestoreOutcome::import_running);
  }
  EXPECT_EQ(count(db, "卡密表"), 4);
  EXPECT_EQ(backup_log(), "");
  const records::OutcomeTexts texts = records::outcome_texts(records::RestoreOutcome::import_running);
  EXPECT_STREQ(texts.box, "恢复失败！\n正在导入卡密,请导入结束后再恢复");
  EXPECT_STREQ(texts.log, "系统管理--恢复数据失败!正在导入卡密,请导入结束后再恢复");
}

TEST_F(BackupRestoreTest, AFileThatIsNotASoundDatabaseOfTheProgramReplacesNothing) {
  const std::string sound = take_copy();
  struct Case {
    const char* name;
    std::function<std::string()> make;
  };
  const Case cases[] = {
      {"text file",
       [&] {
         std::ofstream(elsewhere.file("notes.mdb")) << "not a database";
         return elsewhere.file("notes.mdb");
       }},
      {"another key",
       [&] {
         store::DbConnection other;
         EXPECT_TRUE(other.create(elsewhere.file("other.mdb"), "another key"));
         EXPECT_TRUE(store::create_schema(other));
         return elsewhere.file("other.mdb");
       }},
      {"truncated copy",
       [&] {
         const std::string cut = elsewhere.file("cut.mdb");
         fs::copy_file(sound, cut);
         fs::resize_file(cut, fs::file_size(cut) / 2);
         return cut;
       }},
      {"missing file", [&] { return elsewhere.file("nothing here.mdb"); }},
  };
  add_keys(add_item("点卡"), 2, false, "live");
  const std::string before = read_file(run_dir.database());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(records::run_restore(run_dir.str(), c.make(), kDay, state.delivery_lock, state.import_lock),
              records::RestoreOutcome::not_program_database);
    EXPECT_EQ(count(db, "卡密表"), 2);
    EXPECT_FALSE(fs::exists(run_dir.file("data/Database.dat")));
  }
  EXPECT_EQ(records::outcome_texts(records::RestoreOutcome::not_program_database).box,
            std::string("恢复失败！\n文件不是本程序的数据库"));
}

TEST_F(BackupRestoreTest, ARestoreWaitsForTheDeliveryPassAtWork) {
  add_keys(add_item("点卡"), 4, false, "kept");
  const std::string copy = take_copy();
  ASSERT_TRUE(db.execute("DELETE FROM 卡密表"));

  std::unique_lock pass(state.delivery_lock);
  std::atomic<bool> done{false};
  std::thread restore([&] {
    EXPECT_EQ(records::run_restore(run_dir.str(), copy, kDay, state.delivery_lock, state.import_lock),
              records::RestoreOutcome::done);
    done = true;
  });
  // The pass works on and finds its data as it was, however long it takes.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done);
  EXPECT_EQ(count(db, "卡密表"), 0);
  pass.unlock();
  restore.join();
  EXPECT_EQ(count(db, "卡密表"), 4);
}

TEST_F(BackupRestoreTest, TheListShowsEachRecordAndWhatAShortLineHas) {
  EXPECT_TRUE(records::load_backup_log(run_dir.str()).empty());
  std::ofstream(run_dir.file("data/Database.dat"), std::ios::binary)
      << backup_record("/media/备份") << "\r\n"
      << *text::utf8_to_gb("恢复^*^2026年3月6日") << "\r\n"
      << *text::utf8_to_gb("恢复^*^2026年3月7日^*^/tmp/a^*^b.mdb") << "\r\n";
  using Row = std::vector<std::string>;
  EXPECT_EQ(records::load_backup_log(run_dir.str()),
            (std::vector<Row>{{"备份", "2026年3月5日", "/media/备份/2026年3月5日数据\\data.mdb"},
                              {""},
                              {"恢复", "2026年3月6日"},
                              {"恢复", "2026年3月7日", "/tmp/a^*^b.mdb"}}));
}
