#include "store/db_copy.h"

#include <sqlite3.h>

namespace varnel::store {

bool copy_database(DbConnection& from, DbConnection& to, std::string& error) {
  if (!from.is_open() || !to.is_open()) {
    error = "not open";
    return false;
  }
  sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
  if (!backup) {
    error = sqlite3_errmsg(to.handle());
    return false;
  }
  // All pages in one step: one read transaction on the source, one write transaction on the target.
  int rc = sqlite3_backup_step(backup, -1);
  while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    sqlite3_sleep(20);
    rc = sqlite3_backup_step(backup, -1);
  }
  const int finish = sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE || finish != SQLITE_OK) {
    error = sqlite3_errmsg(to.handle());
    return false;
  }
  return true;
}

bool passes_integrity_check(DbConnection& db) {
  if (!db.is_open()) return false;
  sqlite3_stmt* stmt = nullptr;
  bool ok = sqlite3_prepare_v2(db.handle(), "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
  sqlite3_finalize(stmt);
  return ok;
}

}  // namespace varnel::store
