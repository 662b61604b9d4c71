#include "store/db_connection.h"

#include <sqlite3.h>

#include <atomic>

#include "store/db_bind.h"
#include "store/db_settings.h"
#include "store/schema.h"

namespace varnel::store {

namespace {

std::atomic<long long> openings{0};

// A database file is whole pages. One cut inside a page (a copy that ended early) would fail only when that
// page is read, which may be at the first delivery.
bool file_is_whole_pages(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_int64 page_size = 0;
  if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    page_size = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  sqlite3_file* file = nullptr;
  sqlite3_int64 size = -1;
  if (page_size <= 0 || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
    return false;
  return size % page_size == 0;
}

}  // namespace

DbConnection::~DbConnection() { close(); }

bool DbConnection::open(const std::string& path, const std::string& password) {
  return open_with_mode(path, password, Mode::existing);
}

bool DbConnection::open_read_only(const std::string& path, const std::string& password) {
  return open_with_mode(path, password, Mode::read_only);
}

bool DbConnection::create(const std::string& path, const std::string& password) {
  return open_with_mode(path, password, Mode::create);
}

bool DbConnection::open_with_mode(const std::string& path, const std::string& password, Mode mode) {
  close();
  const bool existing = mode != Mode::create;
  const int flags = mode == Mode::read_only  ? SQLITE_OPEN_READONLY
                    : mode == Mode::existing ? SQLITE_OPEN_READWRITE
                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  // A connection is used by one thread at a time, so SQLite needs no mutex of its own on it.
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    last_error_ = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return false;
  }
  db_ = db;
  sqlite3_busy_timeout(db_, 10000);
  // The key must be set before the first read; reading the schema proves that the key fits. Until the file
  // has shown the program's tables only reads run: an empty or foreign file must never become a database.
  //
  // Every database of this program is in SQLCipher 3's format, whichever SQLCipher reads it: SQLCipher 4 opens
  // every file written before it and writes new ones and backups so that an older copy of the program (SQLCipher
  // 3, which ignores these pragmas) still opens them. The default covers files attached without a key (backups).
  // SQLCipher 4 would also write its own lines to standard error for a file that is not ours; the program says
  // what went wrong itself, and the headless commands' standard error is their answer.
  bool ok = sqlite3_exec(db_, "PRAGMA cipher_log_level = NONE", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(db_, "PRAGMA cipher_default_compatibility = 3", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_key(db_, password.data(), static_cast<int>(password.size())) == SQLITE_OK &&
            sqlite3_exec(db_, "PRAGMA cipher_compatibility = 3", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK &&
            (!existing || (file_is_whole_pages(db_) && has_program_tables(*this)));
  // A file that opened for reading only (its permissions, a read-only disk) would take the first delivery
  // and then fail to record its sale: it is refused here. A write transaction that another connection
  // holds proves the file writable as well, so the probe does not wait for it.
  if (ok && mode == Mode::existing) ok = can_write();
  if (ok && mode != Mode::read_only) {
    // WAL lets the window thread read while a delivery pass or an import writes; a large page cache keeps
    // decrypted pages for paging through big lists.
    ok = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536;", nullptr,
                      nullptr, nullptr) == SQLITE_OK;
  }
  // A file from before the delivery journal or the settings table (an old backup) gets them on its first opening.
  if (ok && mode == Mode::existing) ok = ensure_delivery_journal(*this) && ensure_settings_table(*this);
  // Secrets an earlier version stored plain are sealed for this user. When that cannot be done now (no key
  // folder) they stay readable as they are and a later opening tries again.
  if (ok && mode == Mode::existing) static_cast<void>(seal_plain_secrets(*this));
  if (!ok) {
    remember_error();
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  opening_ = ++openings;
  return true;
}

bool DbConnection::execute(const std::string& sql, const DbParams& params, int* affected) {
  if (affected) *affected = -1;
  if (!db_) return false;
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
    remember_error();
    sqlite3_finalize(stmt);
    return false;
  }
  bool ok = bind_params(stmt, params);
  if (ok) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    ok = rc == SQLITE_DONE;
  }
  if (!ok) remember_error();
  sqlite3_finalize(stmt);
  if (ok && affected) *affected = sqlite3_changes(db_);
  return ok;
}

bool DbConnection::begin_transaction() { return execute("BEGIN IMMEDIATE"); }
bool DbConnection::commit_transaction() { return execute("COMMIT"); }
bool DbConnection::rollback_transaction() { return execute("ROLLBACK"); }

bool DbConnection::close() {
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  return true;
}

long long DbConnection::last_insert_id() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

DataVersion DbConnection::data_version() {
  if (!db_) return {};
  DataVersion version{opening_, -1, sqlite3_total_changes(db_)};
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    version.others = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return version;
}

bool DbConnection::can_write() {
  if (sqlite3_db_readonly(db_, "main") != 0) return false;
  sqlite3_busy_timeout(db_, 0);
  const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(db_, 10000);
  return rc == SQLITE_OK || rc == SQLITE_BUSY;
}

void DbConnection::remember_error() { last_error_ = db_ ? sqlite3_errmsg(db_) : "not open"; }

}  // namespace varnel::store
