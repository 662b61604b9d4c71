#include "store/schema.h"

#include <cstddef>
#include <iterator>

#include "store/db_connection.h"
#include "store/password_hash.h"

namespace varnel::store {
namespace {

bool execute_each(DbConnection& db, const char* const* statements, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!db.execute(statements[i])) return false;
  }
  return true;
}

// All of them or none.
template <std::size_t N>
bool execute_all(DbConnection& db, const char* const (&statements)[N]) {
  if (!db.begin_transaction()) return false;
  if (execute_each(db, statements, N) && db.commit_transaction()) return true;
  db.rollback_transaction();
  return false;
}

}  // namespace

bool has_program_tables(DbConnection& db) {
  // Reading a row also reaches each table's pages, which the names in the schema alone would not.
  static const char* const probes[] = {
      "SELECT ID, 用户名, 密码 FROM 用户表 LIMIT 1",
      "SELECT ID, 商品名称 FROM 商品名表 LIMIT 1",
      "SELECT ID, 帐号, 密码, 商品名ID, 是否已使用 FROM 卡密表 LIMIT 1",
      "SELECT ID, 买家旺旺, 订单编号, 状态, 商品名ID, 发货日期, 发货时间, 卡密ID FROM 出售记录表 LIMIT 1",
      "SELECT ID, 黑名单, 加入日期, 加入时间 FROM 黑名单表 LIMIT 1",
  };
  for (const char* sql : probes) {
    if (!db.execute(sql)) return false;
  }
  return true;
}

bool ensure_delivery_journal(DbConnection& db) {
  if (db.execute("SELECT ID, 订单编号, 商品名称, 买家旺旺, 商品名ID, 卡密ID, 状态, 开始时间, 进度, 消息失败次数, 件序 "
                 "FROM 发货日志表 LIMIT 1"))
    return true;
  static const char* const table[] = {
      "CREATE TABLE IF NOT EXISTS 发货日志表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 订单编号 TEXT NOT NULL, "
      "商品名称 TEXT, 买家旺旺 TEXT, 商品名ID INTEGER, 卡密ID INTEGER NOT NULL, 状态 TEXT NOT NULL, 开始时间 TEXT)",
      // The database itself refuses a key reserved twice.
      "CREATE UNIQUE INDEX IF NOT EXISTS 发货日志表_发货中卡密 ON 发货日志表 (卡密ID) WHERE 状态 = '发货中'",
  };
  // How far each delivery got. Rows from before this column existed: the closed ones count as done, the
  // open ones as posted, since a consignment may have followed their reservation.
  static const char* const progress[] = {
      "ALTER TABLE 发货日志表 ADD COLUMN 进度 TEXT NOT NULL DEFAULT '消息已发送'",
      "ALTER TABLE 发货日志表 ADD COLUMN 消息失败次数 INTEGER NOT NULL DEFAULT 0",
      "UPDATE 发货日志表 SET 进度 = '发货已提交' WHERE 状态 = '发货中'",
      // Every pass looks for messages owed; only they are read.
      "CREATE INDEX IF NOT EXISTS 发货日志表_待发消息 ON 发货日志表 (ID) WHERE 进度 = '待发消息'",
  };
  // One row per unit of the order. Every delivery has a unit 0, so two open deliveries of one order are
  // still refused by the database; rows from before this column are the single unit of theirs.
  static const char* const units[] = {
      "ALTER TABLE 发货日志表 ADD COLUMN 件序 INTEGER NOT NULL DEFAULT 0",
      "DROP INDEX IF EXISTS 发货日志表_发货中订单",
      "CREATE UNIQUE INDEX 发货日志表_发货中订单件 ON 发货日志表 (订单编号, 件序) WHERE 状态 = '发货中'",
  };
  if (!db.begin_transaction()) return false;
  bool ok = execute_each(db, table, std::size(table));
  if (ok && !db.execute("SELECT 进度 FROM 发货日志表 LIMIT 1")) ok = execute_each(db, progress, std::size(progress));
  if (ok && !db.execute("SELECT 件序 FROM 发货日志表 LIMIT 1")) ok = execute_each(db, units, std::size(units));
  if (ok && db.commit_transaction()) return true;
  db.rollback_transaction();
  return false;
}

bool ensure_settings_table(DbConnection& db) {
  if (db.execute("SELECT 名称, 值 FROM 设置表 LIMIT 1")) return true;
  return db.execute("CREATE TABLE IF NOT EXISTS 设置表 (名称 TEXT PRIMARY KEY, 值 TEXT)");
}

bool create_schema(DbConnection& db) {
  static const char* const statements[] = {
      // Account names match the way operators expect: without regard to ASCII case.
      "CREATE TABLE 用户表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 用户名 TEXT NOT NULL COLLATE NOCASE, 密码 TEXT NOT "
      "NULL)",
      "CREATE INDEX 用户表_用户名 ON 用户表 (用户名)",
      "CREATE TABLE 商品名表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 商品名称 TEXT)",
      // The import looks a name up before inserting it; the index keeps a name from ever standing twice.
      "CREATE UNIQUE INDEX 商品名表_商品名称 ON 商品名表 (商品名称)",
      "CREATE TABLE 卡密表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 帐号 TEXT, 密码 TEXT, 商品名ID INTEGER, "
      "是否已使用 TEXT)",
      // Also serves the pick of the first unused key: the index carries the rowid in ascending order.
      "CREATE INDEX 卡密表_商品名ID_是否已使用 ON 卡密表 (商品名ID, 是否已使用)",
      // Lists of all items' used or unused keys, in ID order.
      "CREATE INDEX 卡密表_是否已使用 ON 卡密表 (是否已使用)",
      "CREATE TABLE 出售记录表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 买家旺旺 TEXT, 订单编号 TEXT, 状态 TEXT, "
      "商品名ID INTEGER, 发货日期 TEXT, 发货时间 TEXT, 卡密ID INTEGER)",
      "CREATE INDEX 出售记录表_订单编号 ON 出售记录表 (订单编号)",
      "CREATE INDEX 出售记录表_买家旺旺 ON 出售记录表 (买家旺旺)",
      "CREATE INDEX 出售记录表_发货日期 ON 出售记录表 (发货日期)",
      "CREATE TABLE 黑名单表 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 黑名单 TEXT, 加入日期 TEXT, 加入时间 TEXT)",
      "CREATE INDEX 黑名单表_黑名单 ON 黑名单表 (黑名单)",
  };
  return execute_all(db, statements);
}

bool make_shipped_database(const std::string& path) {
  DbConnection db;
  // At the current schema, so that the first start of a fresh install writes no schema change into it.
  if (!db.create(path, kDatabasePassword) || !create_schema(db) || !ensure_delivery_journal(db) ||
      !ensure_settings_table(db))
    return false;
  auto hash = hash_password(kDefaultPassword);
  return hash &&
         db.execute("INSERT INTO 用户表 (用户名, 密码) VALUES (?, ?)", {db_text(kDefaultAccount), db_text(*hash)});
}

}  // namespace varnel::store
