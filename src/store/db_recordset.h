#pragma once
// One result of a selection over a DbConnection, read row by row or page by page. Never throws.
// A statement that would write is refused unrun: changes go through the connection.

#include <optional>
#include <string>
#include <vector>

#include "store/db_connection.h"
#include "store/db_value.h"

struct sqlite3_stmt;

namespace varnel::store {

class DbRecordset {
 public:
  DbRecordset() = default;
  ~DbRecordset();
  DbRecordset(const DbRecordset&) = delete;
  DbRecordset& operator=(const DbRecordset&) = delete;

  void attach(DbConnection& connection);
  [[nodiscard]] bool open(const std::string& sql, const DbParams& params = {});
  // A selection listed page by page. `keys` name columns of the result that together are unique, never
  // null, and whose ascending order (first key first) the statement returns its rows in ("... order by
  // 卡密表.ID" with the key "ID"). Pages are then reached through an index of each page's first keys
  // instead of counting rows off from the start, and the index is kept for the next listing until the
  // data or the page size changes. A page starts with a seek the keys' index can serve.
  [[nodiscard]] bool open_paged(const std::string& sql, const DbParams& params, std::vector<std::string> keys);
  [[nodiscard]] bool open_paged(const std::string& sql, const DbParams& params, const std::string& key) {
    return open_paged(sql, params, std::vector<std::string>{key});
  }
  bool is_open() const { return stmt_ != nullptr; }
  bool close();
  // The result could not be read: its open, a move, its count or its page index failed. A failed result
  // is never taken for an empty or a shorter one. Cleared by the next open and by close.
  bool failed() const { return failed_; }

  // The number of rows; 0 when closed, -1 when the rows could not be counted.
  int record_count();
  // True when there is no current row: after the last row, and after a move that failed.
  bool at_end() const;
  // False at the end and when the next row could not be read (then failed() says so).
  bool move_next();
  bool read_text(const std::string& column, std::string& value) const;
  // Numbers are truncated toward zero; text that is no number fails.
  bool read_int(const std::string& column, long long& value) const;

  // The page size belongs to the recordset and survives close and open; values below 1 are refused and
  // values above kMaxPageSize taken as kMaxPageSize.
  static constexpr int kMaxPageSize = 1000000;
  int page_size(std::optional<int> new_size = std::nullopt);
  // 0 when closed or empty, -1 when the rows could not be counted.
  int page_count();
  // Moves to min(page, page_count); a request below 1 leaves the position unchanged. Returns the page
  // in force, 0 for an empty or closed result. When the pages cannot be worked out the result is closed
  // and failed() is set.
  int go_to_page(std::optional<int> page = std::nullopt);

 private:
  struct PageIndex {
    std::string sql;
    DbParams params;
    std::vector<std::string> keys;
    int page_size = 0;
    DataVersion data_version;
    bool read = false;  // false when the rows could not all be read; such an index is never reused
    int count = 0;
    std::vector<DbParams> first_keys;  // the keys of each page's first row
  };

  bool prepare_and_step(const std::string& sql, const DbParams& params);
  const PageIndex& page_index();
  // Closes the result as unreadable; returns the page then in force (0).
  int fail();
  int column_index(const std::string& name) const;
  void finalize();

  DbConnection* connection_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<std::string> columns_;
  bool has_row_ = false;
  bool failed_ = false;
  std::string sql_;
  DbParams params_;
  std::vector<std::string> paging_keys_;
  PageIndex page_index_;
  std::optional<int> count_;
  int page_size_ = 10;
  int current_page_ = 0;
};

}  // namespace varnel::store
