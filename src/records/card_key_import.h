#pragma once
// Importing a file of card keys for one item: the whole file or nothing.
//
// Everything that takes time without writing (reading, decoding, cutting, looking for duplicates) happens
// before the write transaction, so deliveries on other connections wait only for the inserts themselves.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace varnel::records {

inline constexpr const char* kDefaultSeparator = "@";

struct ImportRequest {
  std::string database_path;
  std::string file_path;
  std::string separator;
  std::string item_name;
};

enum class ImportOutcome {
  succeeded,
  file_missing,
  field_empty,  // the separator, the item name or the file's box
  file_unreadable,
  not_text,  // neither GBK/GB18030 nor UTF-8
  split_failed,
  database_unavailable,
  store_failed,
};

struct ImportResult {
  ImportOutcome outcome = ImportOutcome::succeeded;
  size_t stored = 0;
  size_t skipped = 0;  // lines left out as duplicates
};

struct ImportCallbacks {
  // Asked once, before anything is written, when lines repeat a key of the item or an earlier line; true
  // leaves them out. Without it every line is stored.
  std::function<bool(size_t duplicates)> skip_duplicates;
  // Lines stored (or left out) of the file's lines, now and then while storing.
  std::function<void(size_t done, size_t total)> progress;
};

// What the operator is told: the message, then the lines of the operation log.
struct ImportReport {
  std::string message;
  std::vector<std::string> log_lines;
};

// The checks made before an import starts; `file_box_text` is the text the operator sees as the file.
ImportOutcome check_import_request(const ImportRequest& request, const std::string& file_box_text);

// Runs the import on the calling thread, on a connection of its own.
ImportResult import_card_keys(const ImportRequest& request, const ImportCallbacks& callbacks = {});

std::string duplicates_question(size_t duplicates);
ImportReport import_report(const ImportResult& result);
inline constexpr const char* kImportStartedLogLine = "导入卡密进行中....";

}  // namespace varnel::records
