#include "store/db_copy.h"

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "store_fixture.h"

using namespace varnel;
namespace fs = std::filesystem;

namespace {

std::string first_text(store::DbConnection& db, const char* sql) {
  std::string text;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW &&
      sqlite3_column_text(stmt, 0))
    text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  return text;
}

long long keys(store::DbConnection& db) {
  const std::string n = first_text(db, "SELECT count(*) FROM 卡密表");
  return n.empty() ? -1 : std::stoll(n);
}

// Ten card keys per transaction: a copy of the database at one commit holds a multiple of ten.
bool add_ten_keys(store::DbConnection& db) {
  if (!db.begin_transaction()) return false;
  for (int i = 0; i < 10; ++i) {
    if (!db.execute("INSERT INTO 卡密表 (帐号, 密码, 商品名ID, 是否已使用) VALUES ('account', 'password', 1, '否')")) {
      db.rollback_transaction();
      return false;
    }
  }
  return db.commit_transaction();
}

// SQLCipher's key salt: the first bytes of the file, drawn anew for every database made.
std::string salt(const std::string& path) {
  std::string bytes(16, '\0');
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

}  // namespace

class CopyToFileTest : public varnel::testing::StoreTest {
 protected:
  std::string copy_path() const { return dir_.file("copy.mdb"); }

  // The copy on its own, as a restore finds it: the card keys it holds, or -1 when it is not a sound database
  // of the program that needs nothing beside it.
  long long keys_in_copy() const {
    for (const char* beside : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(copy_path() + beside)) << beside;
    store::DbConnection copy;
    if (!copy.open_read_only(copy_path(), store::kDatabasePassword)) return -1;
    EXPECT_EQ(first_text(copy, "PRAGMA journal_mode"), "delete");
    if (!store::passes_integrity_check(copy)) return -1;
    return keys(copy);
  }
};

TEST_F(CopyToFileTest, TheFileBytesAreCopiedWhenTheLogCanBeFoldedInAndPagesOtherwise) {
  store::DbConnection other;
  ASSERT_TRUE(other.open(path_, store::kDatabasePassword));
  struct Case {
    const char* name;
    std::function<void()> before;
    bool read_only;
    store::CopyWay way;
  };
  const Case cases[] = {
      {"an empty log", [&] { ASSERT_TRUE(db_.execute("PRAGMA wal_checkpoint(TRUNCATE)")); }, false,
       store::CopyWay::file_bytes},
      // The copy's own checkpoint brings them into the file first.
      {"commits not yet in the file", [&] { ASSERT_TRUE(add_ten_keys(other)); }, false, store::CopyWay::file_bytes},
      {"a reader holds the last commit in the log",
       [&] {
         ASSERT_TRUE(other.execute("BEGIN"));
         ASSERT_GE(keys(other), 0);
         ASSERT_TRUE(add_ten_keys(db_));
       },
       false, store::CopyWay::online_backup},
      {"a source that cannot write", [] {}, true, store::CopyWay::online_backup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(add_ten_keys(db_));
    c.before();
    const long long committed = keys(db_);
    store::DbConnection from;
    ASSERT_TRUE(c.read_only ? from.open_read_only(path_, store::kDatabasePassword)
                            : from.open(path_, store::kDatabasePassword));
    std::string error;
    EXPECT_EQ(store::copy_database_to_file(from, copy_path(), store::kDatabasePassword, error), c.way) << error;
    from.close();
    other.rollback_transaction();  // only some cases opened one
    EXPECT_EQ(keys_in_copy(), committed);
    // The same file under another name, or a database made anew.
    EXPECT_EQ(salt(copy_path()) == salt(path_), c.way == store::CopyWay::file_bytes);
    fs::remove(copy_path());
  }
}

// A writer goes on while the copy is made and checkpoints after each commit, so every frame that may be written
// back reaches the main file at once: the copy must still be the database at one commit.
TEST_F(CopyToFileTest, ACopyMadeWhileAnotherConnectionWritesIsTheDatabaseAtOneCommit) {
  // Enough data that copying it takes a while for the writer to work in; a few rounds, since the writer's
  // first commit may still come after the copy.
  ASSERT_TRUE(db_.execute(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
      "INSERT INTO 卡密表 (帐号, 密码, 商品名ID, 是否已使用) SELECT 'account' || i, 'password' || i, 1, '否' FROM n"));
  for (int round = 0; round < 3; ++round) {
    for (const bool reader_holds_the_log : {false, true}) {
      SCOPED_TRACE(std::string(reader_holds_the_log ? "page by page" : "file bytes") + ", round " +
                   std::to_string(round));
      store::DbConnection reader;
      ASSERT_TRUE(reader.open(path_, store::kDatabasePassword));
      if (reader_holds_the_log) {
        ASSERT_TRUE(reader.execute("BEGIN"));
        ASSERT_GE(keys(reader), 0);
        ASSERT_TRUE(add_ten_keys(db_));
      }
      const long long before = keys(db_);
      store::DbConnection w;
      ASSERT_TRUE(w.open(path_, store::kDatabasePassword));
      ASSERT_TRUE(w.execute("PRAGMA wal_autocheckpoint=1"));
      std::atomic<bool> stop{false};
      // It starts once the copy has begun: a commit before would only send the copy the other way.
      std::thread writer([&] {
        while (!stop && !fs::exists(copy_path())) std::this_thread::yield();
        while (!stop) ASSERT_TRUE(add_ten_keys(w));
      });
      store::DbConnection from;
      ASSERT_TRUE(from.open(path_, store::kDatabasePassword));
      std::string error;
      const auto way = store::copy_database_to_file(from, copy_path(), store::kDatabasePassword, error);
      stop = true;
      writer.join();
      reader.close();
      ASSERT_TRUE(way.has_value()) << error;
      const long long copied = keys_in_copy();
      if (reader_holds_the_log) {
        EXPECT_EQ(*way, store::CopyWay::online_backup);
        EXPECT_GE(copied, before);
        EXPECT_EQ(copied % 10, 0);
      } else {
        // The file as it stood when the copy began, before the writer's first commit.
        EXPECT_EQ(*way, store::CopyWay::file_bytes);
        EXPECT_EQ(copied, before);
      }
      fs::remove(copy_path());
    }
  }
}
