#pragma once

#include <string>

namespace varnel::store {

class DbConnection;

// The fixed key of data/data.mdb. It keeps casual readers out and is no secret (the README prints it); the
// shop's secrets are sealed apart (db_settings.h).
inline constexpr const char* kDatabasePassword = "mesqubrant5820471";
// The shipped operator account; the login window names its password.
inline constexpr const char* kDefaultAccount = "admin";
inline constexpr const char* kDefaultPassword = "888";
// Relative to the run directory.
inline constexpr const char* kDatabasePath = "/data/data.mdb";

// Whether the open connection reaches a database of this program: each of the five tables, with every
// column the program uses, can be read. Only reads.
[[nodiscard]] bool has_program_tables(DbConnection& db);
// Adds the delivery journal (发货日志表) to a database that lacks it (copies from before it), in one
// transaction, and its progress and unit columns to a journal from before them; true when it is whole afterwards.
// One row per card key a delivery reserved, one key per unit of the order, 件序 the unit (0, 1, ...); the rows
// of one delivery are written together, so their IDs follow each other and ID - 件序 is the ID of its unit 0.
// 状态 "发货中" while the consignment may be under way, "已发货" once the sales are recorded, "已取消" when
// nothing was shipped; 进度 how far it got ("已预留", "发货已提交", "待发消息", "消息已发送") and 消息失败次数 the
// failed tries in a row of a message owed.
[[nodiscard]] bool ensure_delivery_journal(DbConnection& db);
// Adds the settings table (设置表: 名称, 值) to a database that lacks it (copies from before it); true when
// it is there afterwards. It holds the shop's secrets, sealed (db_settings.h), which never stand in a plain file.
[[nodiscard]] bool ensure_settings_table(DbConnection& db);
// Creates the five tables and their indexes in an empty database.
[[nodiscard]] bool create_schema(DbConnection& db);
// Creates the whole current schema and the default account: the database the program ships with.
[[nodiscard]] bool make_shipped_database(const std::string& path);

}  // namespace varnel::store
