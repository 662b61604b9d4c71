#pragma once
// One connection to the encrypted database. Never throws; failures come back as false.
// A connection belongs to one thread at a time: each thread that touches the database opens its own.

#include <string>

#include "store/db_value.h"

struct sqlite3;

namespace varnel::store {

// Where a connection's view of the file stands. Equal figures mean that nothing changed in between: not the
// file, not through this connection, and the connection was not opened again (its counters restart then).
struct DataVersion {
  long long opening = 0;  // different for every successful open in the process; 0 when closed
  long long others = -1;  // moves with every commit of another connection
  long long own = -1;     // moves with every change made through this connection
  friend bool operator==(const DataVersion&, const DataVersion&) = default;
};

class DbConnection {
 public:
  DbConnection() = default;
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  // Opens an existing database of this program with its key. A missing file, a wrong key, a file that
  // is no database or lacks the program's tables, or one that cannot be written fails, and is left as it was. Opening
  // an open connection closes it first.
  [[nodiscard]] bool open(const std::string& path, const std::string& password);
  // Opens such a database for reading only: nothing is ever written to the file, not even its journal mode.
  [[nodiscard]] bool open_read_only(const std::string& path, const std::string& password);
  // Makes a new database file (the build's tool and tests only; the program never creates one).
  [[nodiscard]] bool create(const std::string& path, const std::string& password);

  // Runs one statement that returns no rows; `affected` gets the changed row count, or -1 on failure.
  [[nodiscard]] bool execute(const std::string& sql, const DbParams& params = {}, int* affected = nullptr);
  [[nodiscard]] bool execute(const std::string& sql, int* affected) { return execute(sql, {}, affected); }

  [[nodiscard]] bool begin_transaction();
  [[nodiscard]] bool commit_transaction();
  bool rollback_transaction();

  bool is_open() const { return db_ != nullptr; }
  bool close();

  // Rowid of the last insert made on this connection.
  long long last_insert_id() const;
  // Lets readers keep a cached figure for as long as the data stays the same.
  DataVersion data_version();
  const std::string& last_error() const { return last_error_; }
  sqlite3* handle() const { return db_; }

 private:
  enum class Mode { existing, read_only, create };
  bool open_with_mode(const std::string& path, const std::string& password, Mode mode);
  bool can_write();
  void remember_error();

  sqlite3* db_ = nullptr;
  long long opening_ = 0;
  std::string last_error_;
};

}  // namespace varnel::store
