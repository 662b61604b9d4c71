#include "store/db_copy.h"

#include <tuple>

#include <sqlite3.h>

#include <cstring>
#include <filesystem>

#include "text/utf8_path.h"

namespace varnel::store {
namespace {

namespace fs = std::filesystem;

// Hands the first row of `sql` to `read`; false when there is none or `read` refuses it.
template <typename Read>
bool read_first_row(sqlite3* db, const char* sql, Read read) {
  sqlite3_stmt* stmt = nullptr;
  const bool ok =
      sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW && read(stmt);
  sqlite3_finalize(stmt);
  return ok;
}

bool answers(sqlite3* db, const char* sql, const char* expected) {
  return read_first_row(db, sql, [expected](sqlite3_stmt* stmt) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    return text && std::strcmp(text, expected) == 0;
  });
}

// A passive checkpoint through the attachment log_view: true when it left every frame of the log in the main
// file (busy, log frames, checkpointed frames).
bool whole_log_in_main_file(sqlite3* db) {
  return read_first_row(db, "PRAGMA log_view.wal_checkpoint(PASSIVE)", [](sqlite3_stmt* stmt) {
    const int log = sqlite3_column_int(stmt, 1);
    return sqlite3_column_int(stmt, 0) == 0 && log >= 0 && log == sqlite3_column_int(stmt, 2);
  });
}

enum class FileBytes { copied, log_not_folded, failed };

// The main file of a WAL database changes only by checkpoints, and a checkpoint never writes back a frame past
// the last one an open reader uses: a reader that began on a log already in the file holds read lock 0, which a
// checkpoint must take before it writes anything, and any other reader holds back every frame after its own.
// So once a read transaction is open on `from`, a checkpoint that leaves the whole log in the file proves that
// the file is the database as that transaction sees it, and keeps it so until the transaction ends. A handle
// inside a read transaction cannot checkpoint; a second view of the same file attached to `from` can.
FileBytes copy_main_file(DbConnection& from, const std::string& path, std::string& error) {
  sqlite3* db = from.handle();
  const char* source = sqlite3_db_filename(db, "main");
  if (!source || !*source || sqlite3_db_readonly(db, "main") != 0 || sqlite3_get_autocommit(db) == 0 ||
      !from.execute("ATTACH DATABASE ? AS log_view", {db_text(source)}))
    return FileBytes::log_not_folded;
  const bool folded =
      from.execute("BEGIN") && from.execute("SELECT count(*) FROM main.sqlite_master") && whole_log_in_main_file(db);
  std::error_code ec;
  const bool copied = folded && fs::copy_file(text::utf8_path(source), text::utf8_path(path), ec);
  // The read must end, or it would hold back every later checkpoint of the running program.
  if (!from.execute("COMMIT")) from.rollback_transaction();
  // A view left attached only makes the next copy take the slower way.
  std::ignore = from.execute("DETACH DATABASE log_view");
  if (!folded) return FileBytes::log_not_folded;
  if (!copied) error = ec.message();
  return copied ? FileBytes::copied : FileBytes::failed;
}

// The copied header still names the write-ahead log. Attached to `from` without a key, the copy takes `from`'s
// derived key, which fits it since the copy has the same salt, so no second key derivation is paid here.
bool switch_to_rollback_journal(DbConnection& from, const std::string& path, std::string& error) {
  const bool ok = from.execute("ATTACH DATABASE ? AS copy", {db_text(path)}) &&
                  from.execute("PRAGMA copy.synchronous=OFF") &&
                  answers(from.handle(), "PRAGMA copy.journal_mode=DELETE", "delete");
  if (!ok) error = "cannot take the copy out of WAL mode: " + std::string(sqlite3_errmsg(from.handle()));
  // Left attached, the copy stays open until `from` closes; the copy itself is whole either way.
  std::ignore = from.execute("DETACH DATABASE copy");
  return ok;
}

// The new file needs no journal while it is written: the pages go once, straight into the file, instead of
// into a log and then again into the file.
bool back_up_into_new_file(DbConnection& from, const std::string& path, const std::string& password,
                           std::string& error) {
  DbConnection to;
  const bool ok = to.create(path, password) && to.execute("PRAGMA journal_mode=OFF") &&
                  to.execute("PRAGMA synchronous=OFF") && copy_database(from, to, error) &&
                  to.execute("PRAGMA journal_mode=DELETE");
  if (!ok && error.empty()) error = to.last_error();
  return ok;
}

}  // namespace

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

std::optional<CopyWay> copy_database_to_file(DbConnection& from, const std::string& path, const std::string& password,
                                             std::string& error) {
  if (!from.is_open()) {
    error = "not open";
    return std::nullopt;
  }
  switch (copy_main_file(from, path, error)) {
    case FileBytes::copied:
      if (!switch_to_rollback_journal(from, path, error)) return std::nullopt;
      return CopyWay::file_bytes;
    case FileBytes::failed:
      return std::nullopt;
    case FileBytes::log_not_folded:
      break;
  }
  if (!back_up_into_new_file(from, path, password, error)) return std::nullopt;
  return CopyWay::online_backup;
}

bool passes_integrity_check(DbConnection& db) {
  return db.is_open() && answers(db.handle(), "PRAGMA integrity_check", "ok");
}

}  // namespace varnel::store
