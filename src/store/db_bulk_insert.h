#pragma once
// Inserting many rows into one table: rows are gathered and sent several to a statement, which roughly
// halves the cost per row of a large import. Values are bound like everywhere else.

#include <memory>
#include <string>
#include <vector>

#include "store/db_value.h"

namespace varnel::store {

class DbConnection;
class DbStatement;

class DbBulkInsert {
 public:
  DbBulkInsert(DbConnection& connection, const std::string& table, const std::vector<std::string>& columns,
               int rows_per_statement = 50);
  ~DbBulkInsert();
  DbBulkInsert(const DbBulkInsert&) = delete;
  DbBulkInsert& operator=(const DbBulkInsert&) = delete;

  // One row, with a value per column; it may be sent later, at the latest by finish(). False once any
  // insert failed (the caller rolls its transaction back).
  [[nodiscard]] bool add(DbParams row);
  // Sends the rows still gathered.
  [[nodiscard]] bool finish();

 private:
  bool send_full_statement();

  DbConnection& connection_;
  std::string insert_head_;
  std::string row_placeholders_;
  size_t columns_;
  size_t rows_per_statement_;
  std::unique_ptr<DbStatement> full_;
  DbParams pending_;
  bool ok_ = true;
};

}  // namespace varnel::store
