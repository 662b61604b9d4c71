#pragma once
// Whole-database copies between two open connections of this program, through SQLite's online backup: the
// source is read in one read transaction, so writers on other connections go on and the copy is the
// database as it stood at one commit; the target is written in one write transaction, so its other
// connections see the old data or the new, never a mix.

#include <string>

#include "store/db_connection.h"

namespace varnel::store {

// Replaces every page of `to` with the pages of `from`; `error` says why when it fails, and `to` is then
// left as it was.
bool copy_database(DbConnection& from, DbConnection& to, std::string& error);

// PRAGMA integrity_check answers "ok".
bool passes_integrity_check(DbConnection& db);

}  // namespace varnel::store
