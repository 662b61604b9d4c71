#include "store/db_recordset.h"

#include <sqlite3.h>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "store/db_bind.h"
#include "store/db_connection.h"

namespace varnel::store {

DbRecordset::~DbRecordset() { finalize(); }

void DbRecordset::attach(DbConnection& connection) {
  finalize();
  connection_ = &connection;
}

void DbRecordset::finalize() {
  if (stmt_) sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  has_row_ = false;
  columns_.clear();
}

bool DbRecordset::close() {
  finalize();
  count_.reset();
  current_page_ = 0;
  failed_ = false;
  return true;
}

int DbRecordset::fail() {
  close();
  failed_ = true;
  return current_page_;
}

bool DbRecordset::prepare_and_step(const std::string& sql, const DbParams& params) {
  finalize();
  if (!connection_ || !connection_->is_open()) {
    failed_ = true;
    return false;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(connection_->handle(), sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
          SQLITE_OK ||
      !stmt || !sqlite3_stmt_readonly(stmt) || !bind_params(stmt, params)) {
    sqlite3_finalize(stmt);
    failed_ = true;
    return false;
  }
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    sqlite3_finalize(stmt);
    failed_ = true;
    return false;
  }
  stmt_ = stmt;
  has_row_ = rc == SQLITE_ROW;
  int n = sqlite3_column_count(stmt_);
  columns_.reserve(n);
  for (int i = 0; i < n; ++i) columns_.emplace_back(sqlite3_column_name(stmt_, i));
  return true;
}

bool DbRecordset::open_paged(const std::string& sql, const DbParams& params, std::vector<std::string> keys) {
  if (!open(sql, params)) return false;
  paging_keys_ = std::move(keys);
  return true;
}

bool DbRecordset::open(const std::string& sql, const DbParams& params) {
  close();
  paging_keys_.clear();
  if (!prepare_and_step(sql, params)) return false;
  sql_ = sql;
  params_ = params;
  current_page_ = has_row_ ? 1 : 0;
  return true;
}

const DbRecordset::PageIndex& DbRecordset::page_index() {
  const DataVersion version = connection_->data_version();
  PageIndex& index = page_index_;
  if (index.read && index.sql == sql_ && index.params == params_ && index.keys == paging_keys_ &&
      index.page_size == page_size_ && index.data_version == version)
    return index;
  index = PageIndex{sql_, params_, paging_keys_, page_size_, version, false, 0, {}};
  sqlite3_stmt* stmt = nullptr;
  std::string columns;
  for (const std::string& key : paging_keys_) columns += (columns.empty() ? "\"" : ",\"") + key + "\"";
  std::string sql = "SELECT " + columns + " FROM (" + sql_ + ")";
  int rc = SQLITE_ERROR;
  if (connection_->is_open() &&
      sqlite3_prepare_v2(connection_->handle(), sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
      bind_params(stmt, params_)) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (index.count++ % page_size_ != 0) continue;
      DbParams& first = index.first_keys.emplace_back();
      for (int i = 0; i < static_cast<int>(paging_keys_.size()); ++i) {
        if (sqlite3_column_type(stmt, i) == SQLITE_INTEGER)
          first.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
        else
          first.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                         static_cast<size_t>(sqlite3_column_bytes(stmt, i))));
      }
    }
  }
  sqlite3_finalize(stmt);
  index.read = rc == SQLITE_DONE;
  return index;
}

int DbRecordset::record_count() {
  if (!stmt_) return 0;
  if (!paging_keys_.empty()) {
    const PageIndex& index = page_index();
    if (!index.read) {
      failed_ = true;
      return -1;
    }
    return index.count;
  }
  if (!count_) {
    sqlite3_stmt* stmt = nullptr;
    std::string sql = "SELECT count(*) FROM (" + sql_ + ")";
    if (connection_->is_open() &&
        sqlite3_prepare_v2(connection_->handle(), sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        bind_params(stmt, params_) && sqlite3_step(stmt) == SQLITE_ROW)
      count_ = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (!count_) {
      failed_ = true;
      return -1;
    }
  }
  return *count_;
}

bool DbRecordset::at_end() const { return stmt_ && !has_row_; }

bool DbRecordset::move_next() {
  if (!stmt_ || !has_row_) return false;
  const int rc = sqlite3_step(stmt_);
  has_row_ = rc == SQLITE_ROW;
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) failed_ = true;
  return !failed_;
}

int DbRecordset::column_index(const std::string& name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i] == name) return static_cast<int>(i);
  // Field names match without regard to ASCII case, as column names do in SQL.
  for (size_t i = 0; i < columns_.size(); ++i)
    if (strcasecmp(columns_[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

bool DbRecordset::read_text(const std::string& column, std::string& value) const {
  value.clear();
  int i = column_index(column);
  if (!stmt_ || !has_row_ || i < 0 || sqlite3_column_type(stmt_, i) == SQLITE_NULL) return false;
  const unsigned char* text = sqlite3_column_text(stmt_, i);
  value.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, i)));
  return true;
}

bool DbRecordset::read_int(const std::string& column, long long& value) const {
  value = 0;
  int i = column_index(column);
  if (!stmt_ || !has_row_ || i < 0) return false;
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
      value = sqlite3_column_int64(stmt_, i);
      return true;
    case SQLITE_FLOAT:
      value = static_cast<long long>(std::trunc(sqlite3_column_double(stmt_, i)));
      return true;
    case SQLITE_TEXT: {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
      char* end = nullptr;
      double d = std::strtod(text, &end);
      if (end == text || *end != '\0' || !std::isfinite(d)) return false;
      value = static_cast<long long>(std::trunc(d));
      return true;
    }
    default:
      return false;
  }
}

namespace {

// The rows from `first` on in the order of `keys`: k1 > a1 OR (k1 = a1 AND (k2 > a2 OR ...)), the last key
// compared with >=. Each value is one numbered parameter, used in both places, so that SQLite folds
// "k > a OR k = a" into "k >= a": the seek then starts at the page on the keys' index even when the
// selection has a lower bound of its own on the first key.
std::string from_keys(const std::vector<std::string>& keys, const DbParams& first, size_t i, DbParams& params) {
  const std::string key = "\"" + keys[i] + "\"";
  params.push_back(first[i]);
  std::string value = "?";
  value += std::to_string(params.size());
  if (i + 1 == keys.size()) return key + " >= " + value;
  return key + " > " + value + " OR (" + key + " = " + value + " AND (" + from_keys(keys, first, i + 1, params) + "))";
}

int pages_of(int rows, int page_size) {
  if (rows < 0) return -1;
  return static_cast<int>((static_cast<long long>(rows) + page_size - 1) / page_size);
}

}  // namespace

int DbRecordset::page_size(std::optional<int> new_size) {
  if (new_size && *new_size >= 1) page_size_ = std::min(*new_size, kMaxPageSize);
  return page_size_;
}

int DbRecordset::page_count() {
  if (!stmt_) return 0;
  return pages_of(record_count(), page_size_);
}

int DbRecordset::go_to_page(std::optional<int> page) {
  if (!page || !stmt_) return current_page_;
  DbParams params = params_;
  std::string sql;
  int target = 0;
  if (paging_keys_.empty()) {
    const int pages = page_count();
    if (pages < 0) return fail();
    target = std::min(*page, pages);
    if (target < 1) return current_page_;
    params.emplace_back(static_cast<std::int64_t>(target - 1) * page_size_);
    sql = "SELECT * FROM (" + sql_ + ") LIMIT -1 OFFSET ?";
  } else {
    // One look at the index for the whole move: another connection may commit at any moment, and a second
    // look could find fewer pages than the first.
    const PageIndex& index = page_index();
    if (!index.read) return fail();
    target = std::min(*page, static_cast<int>(index.first_keys.size()));
    if (target < 1) return current_page_;
    sql = "SELECT * FROM (" + sql_ + ") WHERE " + from_keys(paging_keys_, index.first_keys[target - 1], 0, params);
  }
  const std::optional<int> count = count_;
  if (!prepare_and_step(sql, params)) return fail();
  current_page_ = target;
  count_ = count;
  return current_page_;
}

}  // namespace varnel::store
