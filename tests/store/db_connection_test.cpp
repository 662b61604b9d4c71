#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "store/db_bulk_insert.h"
#include "store/db_recordset.h"
#include "store_fixture.h"

using namespace varnel::store;
using varnel::testing::StoreTest;
using varnel::testing::TempDir;

TEST(DbConnectionOpen, FailsOnMissingFileAndWrongKey) {
  TempDir dir;
  DbConnection db;
  EXPECT_FALSE(db.open(dir.file("missing.mdb"), kDatabasePassword));
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.mdb")));  // never created by opening
  EXPECT_FALSE(db.is_open());

  ASSERT_TRUE(db.create(dir.file("a.mdb"), kDatabasePassword));
  ASSERT_TRUE(create_schema(db));
  db.close();
  EXPECT_FALSE(db.open(dir.file("a.mdb"), "wrong"));
  EXPECT_TRUE(db.open(dir.file("a.mdb"), kDatabasePassword));
}

namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// An encrypted database with the program's key whose tables are made by `statements`.
bool make_keyed_database(const std::string& path, const std::string& password,
                         std::initializer_list<const char*> statements) {
  DbConnection db;
  if (!db.create(path, password)) return false;
  for (const char* sql : statements)
    if (!db.execute(sql)) return false;
  return true;
}

}  // namespace

// Opening never turns a file into a database: whatever is not a database of this program is refused and
// left exactly as it was, and the open connection is never left half-made.
TEST(DbConnectionOpen, RefusesEveryFileThatIsNotADatabaseOfThisProgramAndLeavesItUntouched) {
  const std::string shipped = file_bytes(VARNEL_SHIPPED_DB);
  ASSERT_GT(shipped.size(), 8192u);
  std::mt19937 random(20240305);
  std::string noise(8192, '\0');
  for (char& c : noise) c = static_cast<char>(random());

  struct Case {
    const char* name;
    std::function<bool(const std::string& path)> make;
  } cases[] = {
      {"zero bytes", [](const std::string& p) { return write_bytes(p, ""), true; }},
      {"first 100 bytes of the shipped db",
       [&](const std::string& p) { return write_bytes(p, shipped.substr(0, 100)), true; }},
      {"first page of the shipped db",
       [&](const std::string& p) { return write_bytes(p, shipped.substr(0, 4096)), true; }},
      {"shipped db less its last page",
       [&](const std::string& p) { return write_bytes(p, shipped.substr(0, shipped.size() - 4096)), true; }},
      {"shipped db cut mid-page",
       [&](const std::string& p) { return write_bytes(p, shipped.substr(0, shipped.size() - 1000)), true; }},
      {"random bytes", [&](const std::string& p) { return write_bytes(p, noise), true; }},
      {"words",
       [](const std::string& p) { return write_bytes(p, "this is not a database at all, just some words"), true; }},
      {"plain SQLite copy of the shipped db",
       [](const std::string& p) {
         TempDir source;
         std::filesystem::copy_file(VARNEL_SHIPPED_DB, source.file("data.mdb"));
         write_bytes(p, "");  // attaching does not create a file
         DbConnection db;
         return db.open(source.file("data.mdb"), kDatabasePassword) &&
                db.execute("ATTACH DATABASE ? AS plain KEY ''", {db_text(p)}) &&
                db.execute("SELECT sqlcipher_export('plain')") && db.execute("DETACH DATABASE plain");
       }},
      {"keyed database of another program",
       [](const std::string& p) { return make_keyed_database(p, kDatabasePassword, {"CREATE TABLE t (x)"}); }},
      {"keyed database lacking the blacklist",
       [](const std::string& p) {
         DbConnection db;
         return db.create(p, kDatabasePassword) && create_schema(db) && db.execute("DROP TABLE 黑名单表");
       }},
      {"keyed database lacking a column",
       [](const std::string& p) {
         DbConnection db;
         return db.create(p, kDatabasePassword) && create_schema(db) && db.execute("DROP TABLE 出售记录表") &&
                db.execute(
                    "CREATE TABLE 出售记录表 (ID INTEGER PRIMARY KEY, 买家旺旺 TEXT, 订单编号 TEXT, 商品名ID "
                    "INTEGER, 发货日期 TEXT, 发货时间 TEXT, 卡密ID INTEGER)");
       }},
      {"empty keyed database", [](const std::string& p) { return make_keyed_database(p, kDatabasePassword, {}); }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("data.mdb");
    ASSERT_TRUE(c.make(path)) << c.name;
    const std::string before = file_bytes(path);
    const auto files_before = std::distance(std::filesystem::directory_iterator(dir.path()), {});

    DbConnection db;
    EXPECT_FALSE(db.open(path, kDatabasePassword)) << c.name;
    EXPECT_FALSE(db.is_open()) << c.name;
    db.close();

    const std::string after = file_bytes(path);
    EXPECT_EQ(after.size(), before.size()) << c.name;
    EXPECT_EQ(std::hash<std::string>{}(after), std::hash<std::string>{}(before)) << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), files_before) << c.name;
  }

  TempDir dir;
  const std::string folder = dir.file("data.mdb");
  std::filesystem::create_directory(folder);
  DbConnection db;
  EXPECT_FALSE(db.open(folder, kDatabasePassword));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(DbConnectionOpen, OpensTheShippedDatabaseAndOneInUseByAnotherConnection) {
  TempDir dir;
  const std::string path = dir.file("data.mdb");
  std::filesystem::copy_file(VARNEL_SHIPPED_DB, path);
  DbConnection first, second;
  ASSERT_TRUE(first.open(path, kDatabasePassword));
  ASSERT_TRUE(first.begin_transaction());
  ASSERT_TRUE(first.execute("INSERT INTO 黑名单表 (黑名单) VALUES ('x')"));
  EXPECT_TRUE(second.open(path, kDatabasePassword));  // a writer at work does not make the file look foreign
  ASSERT_TRUE(first.commit_transaction());
}

// Backups made before the delivery journal existed lack its table.
TEST(DbConnectionOpen, AddsTheDeliveryJournalToADatabaseWithoutItAndReadsSuchADatabaseAsItIs) {
  TempDir dir;
  const std::string path = dir.file("data.mdb");
  {
    DbConnection before_the_journal;
    ASSERT_TRUE(before_the_journal.create(path, kDatabasePassword) && create_schema(before_the_journal));
  }
  DbConnection db;
  ASSERT_TRUE(db.open_read_only(path, kDatabasePassword)) << db.last_error();
  EXPECT_FALSE(db.execute("SELECT ID FROM 发货日志表"));

  ASSERT_TRUE(db.open(path, kDatabasePassword)) << db.last_error();
  const std::string open_row = "INSERT INTO 发货日志表 (订单编号, 卡密ID, 状态) VALUES ('1001', 7, '发货中')";
  ASSERT_TRUE(db.execute(open_row)) << db.last_error();
  // One open delivery per key and per order; closed rows of either may be many.
  EXPECT_FALSE(db.execute("INSERT INTO 发货日志表 (订单编号, 卡密ID, 状态) VALUES ('1002', 7, '发货中')"));
  EXPECT_FALSE(db.execute("INSERT INTO 发货日志表 (订单编号, 卡密ID, 状态) VALUES ('1001', 8, '发货中')"));
  EXPECT_TRUE(db.execute("INSERT INTO 发货日志表 (订单编号, 卡密ID, 状态) VALUES ('1001', 7, '已取消')"));
  EXPECT_TRUE(db.execute("INSERT INTO 发货日志表 (订单编号, 卡密ID, 状态) VALUES ('1003', 7, '已发货')"));

  // Opening it again keeps what the journal holds.
  ASSERT_TRUE(db.open(path, kDatabasePassword));
  DbRecordset rs;
  rs.attach(db);
  ASSERT_TRUE(rs.open("SELECT count(*) AS n FROM 发货日志表"));
  long long rows = 0;
  rs.read_int("n", rows);
  EXPECT_EQ(rows, 3);
}

namespace {

// Runs `work` on a thread that the file permissions bind even when the tests run as root: capabilities
// belong to each thread, and without CAP_DAC_OVERRIDE a file with mode 0444 cannot be opened for writing.
void as_bound_by_permissions(const std::function<void()>& work) {
  std::thread thread([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
    ASSERT_EQ(syscall(SYS_capget, &header, caps), 0);
    caps[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    ASSERT_EQ(syscall(SYS_capset, &header, caps), 0);
    work();
  });
  thread.join();
}

}  // namespace

TEST(DbConnectionOpen, RefusesADatabaseItCannotWriteButReadsIt) {
  TempDir dir;
  const auto read_only_copy = [&](const std::string& name) {
    const std::string path = dir.file(name);
    std::filesystem::copy_file(VARNEL_SHIPPED_DB, path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    return path;
  };
  const std::string refused = read_only_copy("refused.mdb");
  const std::string read = read_only_copy("read.mdb");
  const std::string writable = dir.file("writable.mdb");
  std::filesystem::copy_file(VARNEL_SHIPPED_DB, writable);
  const std::string before = file_bytes(refused);
  as_bound_by_permissions([&] {
    DbConnection db;
    EXPECT_FALSE(db.open(refused, kDatabasePassword));
    EXPECT_FALSE(db.is_open());
    EXPECT_TRUE(db.open_read_only(read, kDatabasePassword)) << db.last_error();
    EXPECT_TRUE(db.execute("SELECT 用户名 FROM 用户表"));
    // The same thread opens a file it may write.
    EXPECT_TRUE(db.open(writable, kDatabasePassword)) << db.last_error();
  });
  EXPECT_EQ(file_bytes(refused), before);
}

// The figure a reader keeps to know whether its cached view is still current.
TEST_F(StoreTest, DataVersionMovesWithEveryChangeAndEveryReopening) {
  const DataVersion start = db_.data_version();
  EXPECT_EQ(db_.data_version(), start);  // reading changes nothing

  ASSERT_TRUE(db_.execute("INSERT INTO 商品名表 (商品名称) VALUES ('a')"));
  const DataVersion own = db_.data_version();
  EXPECT_NE(own, start);

  DbConnection other;
  ASSERT_TRUE(other.open(path_, kDatabasePassword));
  ASSERT_TRUE(other.execute("INSERT INTO 商品名表 (商品名称) VALUES ('b')"));
  const DataVersion others = db_.data_version();
  EXPECT_NE(others, own);
  EXPECT_NE(others, start);

  // A fresh connection starts its counters afresh; it is still not the state seen before.
  ASSERT_TRUE(db_.open(path_, kDatabasePassword));
  const DataVersion reopened = db_.data_version();
  for (const DataVersion& seen : {start, own, others}) EXPECT_NE(reopened, seen);
}

TEST_F(StoreTest, ReopeningAnOpenConnectionClosesItFirst) {
  ASSERT_TRUE(db_.execute("INSERT INTO 商品名表 (商品名称) VALUES ('a')"));
  EXPECT_TRUE(db_.open(path_, kDatabasePassword));
  DbRecordset rs;
  rs.attach(db_);
  ASSERT_TRUE(rs.open("select * from 商品名表"));
  EXPECT_EQ(rs.record_count(), 1);
}

TEST_F(StoreTest, ExecuteReportsAffectedRows) {
  int affected = 99;
  EXPECT_TRUE(db_.execute("INSERT INTO 商品名表 (商品名称) VALUES (?), (?)", {db_text("a"), db_text("b")}, &affected));
  EXPECT_EQ(affected, 2);
  EXPECT_TRUE(db_.execute("UPDATE 商品名表 SET 商品名称='c' WHERE 商品名称='nothing'", &affected));
  EXPECT_EQ(affected, 0);
  EXPECT_TRUE(db_.execute("DELETE FROM 商品名表 WHERE 商品名称='zzz'", &affected));
  EXPECT_EQ(affected, 0);
  EXPECT_FALSE(db_.execute("DELETE FROM no_such_table", &affected));
  EXPECT_EQ(affected, -1);
  EXPECT_FALSE(db_.execute("INSERT INTO 商品名表 (商品名称) VALUES (?)", {}, &affected));  // unbound value
}

TEST_F(StoreTest, HostileValuesAreDataNotStatements) {
  const char* hostile[] = {"' or '1'='1", "a'; DELETE FROM 用户表; --", "pinto", "select into", "'"};
  ASSERT_TRUE(db_.execute("INSERT INTO 用户表 (用户名, 密码) VALUES ('admin', 'x')"));
  DbRecordset rs;
  rs.attach(db_);
  for (const char* value : hostile) {
    ASSERT_TRUE(rs.open("select 密码 from 用户表 where 用户名=?", {db_text(value)})) << value;
    EXPECT_EQ(rs.record_count(), 0) << value;
    ASSERT_TRUE(db_.execute("INSERT INTO 黑名单表 (黑名单) VALUES (?)", {db_text(value)}));
    ASSERT_TRUE(rs.open("select * from 黑名单表 where 黑名单=?", {db_text(value)}));
    EXPECT_EQ(rs.record_count(), 1) << value;  // a buyer named "pinto" is found as listed
  }
  ASSERT_TRUE(rs.open("select * from 用户表"));
  EXPECT_EQ(rs.record_count(), 1);
}

TEST_F(StoreTest, RollbackOnOneConnectionNeverUndoesACommitOnAnother) {
  DbConnection import_db;
  ASSERT_TRUE(import_db.open(path_, kDatabasePassword));
  ASSERT_TRUE(db_.execute("INSERT INTO 卡密表 (帐号, 密码, 商品名ID, 是否已使用) VALUES ('k1', 'p', 1, '否')"));

  ASSERT_TRUE(import_db.begin_transaction());
  ASSERT_TRUE(import_db.execute("INSERT INTO 卡密表 (帐号, 密码, 商品名ID, 是否已使用) VALUES ('k2', 'p', 1, '否')"));

  // While the import holds its write transaction, a delivery on the other connection waits for it; the
  // import then rolls back, and the delivery's own commit goes through untouched.
  std::thread delivery([&] {
    DbConnection d;
    ASSERT_TRUE(d.open(path_, kDatabasePassword));
    ASSERT_TRUE(d.begin_transaction());
    ASSERT_TRUE(d.execute("UPDATE 卡密表 SET 是否已使用='是' WHERE 帐号='k1'"));
    ASSERT_TRUE(d.commit_transaction());
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(import_db.rollback_transaction());
  delivery.join();

  DbRecordset rs;
  rs.attach(db_);
  ASSERT_TRUE(rs.open("select * from 卡密表"));
  EXPECT_EQ(rs.record_count(), 1);
  std::string used;
  ASSERT_TRUE(rs.read_text("是否已使用", used));
  EXPECT_EQ(used, "是");
}

TEST_F(StoreTest, BulkInsertSendsEveryRowAndStopsAtTheFirstFailure) {
  {
    DbBulkInsert insert(db_, "卡密表", {"帐号", "密码", "商品名ID", "是否已使用"}, 4);
    for (int i = 1; i <= 10; ++i)  // two full statements and two rows left for finish()
      ASSERT_TRUE(insert.add({db_text("k" + std::to_string(i)), db_text("' or '1'='1"), db_int(1), db_text("否")}));
    ASSERT_TRUE(insert.finish());
  }
  DbRecordset rs;
  rs.attach(db_);
  ASSERT_TRUE(rs.open("select * from 卡密表 order by ID"));
  EXPECT_EQ(rs.record_count(), 10);
  std::string account, password;
  rs.read_text("帐号", account);
  rs.read_text("密码", password);
  EXPECT_EQ(account, "k1");
  EXPECT_EQ(password, "' or '1'='1");

  DbBulkInsert broken(db_, "卡密表", {"帐号", "no_such_column"});
  EXPECT_FALSE(broken.add({db_text("a"), db_text("b")}));
  DbBulkInsert short_row(db_, "卡密表", {"帐号", "密码"});
  EXPECT_FALSE(short_row.add({db_text("only one value")}));
  EXPECT_FALSE(short_row.add({db_text("a"), db_text("b")}));  // stays failed
  EXPECT_FALSE(short_row.finish());
}
