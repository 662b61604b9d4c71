#include "records/card_key_import.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

#include "records/card_key_text.h"
#include "records/duplicate_keys.h"
#include "records/item_lookup.h"
#include "store/db_bulk_insert.h"
#include "store/db_connection.h"
#include "store/schema.h"
#include "text/utf8_path.h"

namespace varnel::records {
namespace {

std::optional<std::string> read_whole_file(const std::string& name) {
  const std::filesystem::path path = text::utf8_path(name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) return std::nullopt;
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // A file that shrank meanwhile is read as far as it goes.
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The file's lines cut into pairs; the views point into `text`, which stays where it is.
struct KeyFile {
  ImportOutcome load(const std::string& path, const std::string& separator) {
    auto bytes = read_whole_file(path);
    if (!bytes) return ImportOutcome::file_unreadable;
    auto decoded = decode_card_key_text(*bytes);
    if (!decoded) return ImportOutcome::not_text;
    bytes.reset();
    text = std::move(*decoded);
    auto keys = split_key_lines(text, separator);
    if (!keys) return ImportOutcome::split_failed;
    pairs = std::move(*keys);
    return ImportOutcome::succeeded;
  }

  std::string text;
  std::vector<KeyPair> pairs;
};

// Inserts the pairs (those not left out) for the item, inside the transaction the caller opened.
bool insert_keys(store::DbConnection& db, long long item_id, const std::vector<KeyPair>& pairs,
                 const std::vector<bool>& leave_out, const ImportCallbacks& callbacks, ImportResult& result) {
  store::DbBulkInsert insert(db, "卡密表", {"帐号", "密码", "商品名ID", "是否已使用"});
  const size_t total = pairs.size();
  const size_t report_every = std::max<size_t>(1, total / 100);
  for (size_t i = 0; i < total; ++i) {
    if (!leave_out.empty() && leave_out[i]) {
      ++result.skipped;
    } else {
      const KeyPair& p = pairs[i];
      // Built in place: a braced list would copy each text once more.
      store::DbParams row;
      row.reserve(4);
      row.emplace_back(std::string(p.account));
      row.emplace_back(std::string(p.password));
      row.emplace_back(static_cast<std::int64_t>(item_id));
      row.emplace_back(std::string("否"));
      if (!insert.add(std::move(row))) return false;
      ++result.stored;
    }
    if (callbacks.progress && (i + 1) % report_every == 0) callbacks.progress(i + 1, total);
  }
  return insert.finish();
}

}  // namespace

ImportOutcome check_import_request(const ImportRequest& request, const std::string& file_box_text) {
  std::error_code ec;
  const std::filesystem::path path = text::utf8_path(request.file_path);
  if (request.file_path.empty() || !std::filesystem::exists(path, ec) || std::filesystem::is_directory(path, ec))
    return ImportOutcome::file_missing;
  if (request.separator.empty() || request.item_name.empty() || file_box_text.empty())
    return ImportOutcome::field_empty;
  return ImportOutcome::succeeded;
}

ImportResult import_card_keys(const ImportRequest& request, const ImportCallbacks& callbacks) {
  ImportResult result;
  KeyFile file;
  if ((result.outcome = file.load(request.file_path, request.separator)) != ImportOutcome::succeeded) return result;
  if (callbacks.progress) callbacks.progress(0, file.pairs.size());

  store::DbConnection db;
  if (!db.open(request.database_path, store::kDatabasePassword)) return {ImportOutcome::database_unavailable};
  // Only this window (or the headless command, never beside it) adds card keys, so the stock read here is the
  // stock the inserts below join; a delivery meanwhile only marks keys used, which leaves duplicates as they are.
  auto duplicates = find_duplicates(db, find_item(db, request.item_name), file.pairs);
  if (!duplicates) return {ImportOutcome::store_failed};
  std::vector<bool> leave_out;
  if (duplicates->count > 0 && callbacks.skip_duplicates && callbacks.skip_duplicates(duplicates->count))
    leave_out = std::move(duplicates->repeated);

  if (!db.begin_transaction()) return {ImportOutcome::store_failed};
  const ItemResult item = find_or_add_item(db, request.item_name);
  if (item.outcome != ItemLookup::found || !insert_keys(db, item.id, file.pairs, leave_out, callbacks, result) ||
      !db.commit_transaction()) {
    db.rollback_transaction();
    return {ImportOutcome::store_failed};
  }
  return result;
}

std::string duplicates_question(size_t duplicates) {
  return "有" + std::to_string(duplicates) + "个卡密与库存或文件中的卡密重复，是否跳过重复的卡密？";
}

ImportReport import_report(const ImportResult& result) {
  switch (result.outcome) {
    case ImportOutcome::succeeded: {
      if (result.skipped == 0) return {"导入成功!", {"导入卡密--成功!"}};
      const std::string skipped = "跳过重复卡密" + std::to_string(result.skipped) + "个";
      return {"导入成功!\n" + skipped, {"导入卡密--成功!", "导入卡密--" + skipped}};
    }
    case ImportOutcome::file_missing:
      return {"卡密文件不存在，请重新选择！", {"导入卡密--卡密文件不存在!"}};
    case ImportOutcome::field_empty:
      return {"分隔符号不能为空!", {"导入卡密--分隔符号不能为空!"}};
    case ImportOutcome::file_unreadable:
      return {"卡密文件读取出错!,请确认文件能够打开!", {"导入卡密--卡密文件读取出错!"}};
    case ImportOutcome::not_text:
      return {"卡密文件编码无法识别!,请保存为GBK或UTF-8编码的文本文件!", {"导入卡密--卡密文件编码无法识别!"}};
    case ImportOutcome::split_failed:
      return {"文本分隔出错!,请确保分隔符能否识别!", {"导入卡密--文本分隔出错!"}};
    case ImportOutcome::database_unavailable:
      return {"数据库打开出错!", {"导入卡密--数据库打开出错!"}};
    case ImportOutcome::store_failed:
      break;
  }
  return {"数据保存出错!", {"导入卡密--数据库保存出错!"}};
}

}  // namespace varnel::records
