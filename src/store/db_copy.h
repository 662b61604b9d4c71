#pragma once
// Whole-database copies of this program's databases. Between two open connections they go through SQLite's
// online backup: the source is read in one read transaction, so writers on other connections go on and the
// copy is the database as it stood at one commit; the target is written in one write transaction, so its
// other connections see the old data or the new, never a mix.

#include <optional>
#include <string>

#include "store/db_connection.h"

namespace varnel::store {

// Replaces every page of `to` with the pages of `from`; `error` says why when it fails, and `to` is then
// left as it was.
[[nodiscard]] bool copy_database(DbConnection& from, DbConnection& to, std::string& error);

// How a copy into a new file was made.
enum class CopyWay {
  file_bytes,     // the encrypted main file, byte for byte: its log held nothing the file lacked
  online_backup,  // page by page, each decrypted and encrypted again
};

// Writes the database of `from`, as it stood at one commit, into the new file `path` (nothing may stand there,
// nor a journal beside it): a database on its own, keyed with `password` like its source, in rollback-journal
// mode. The file's bytes are copied when the write-ahead log can be folded into it, which takes a `from`
// that may write; otherwise the online backup makes it. On failure `error` says why and `path` is to be
// removed, with the journals beside it.
[[nodiscard]] std::optional<CopyWay> copy_database_to_file(DbConnection& from, const std::string& path,
                                                           const std::string& password, std::string& error);

// PRAGMA integrity_check answers "ok".
[[nodiscard]] bool passes_integrity_check(DbConnection& db);

}  // namespace varnel::store
