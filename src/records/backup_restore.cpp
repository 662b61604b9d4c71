#include "records/backup_restore.h"

#include <QSaveFile>
#include <QString>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "store/db_connection.h"
#include "store/db_copy.h"
#include "store/schema.h"
#include "text/encoding.h"
#include "text/utf8_path.h"

namespace varnel::records {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFieldSeparator = "^*^";
constexpr const char* kRecordEnd = "\r\n";

std::string database_path(const std::string& run_dir) { return run_dir + store::kDatabasePath; }
std::string backup_log_path(const std::string& run_dir) { return run_dir + "/data/Database.dat"; }

std::string read_whole(const std::string& path) {
  std::ifstream in(text::utf8_path(path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Two operations may end at once; each must find the other's record.
std::mutex backup_log_mutex;

void append_record(const std::string& run_dir, const std::string& kind, const text::LocalTime& today,
                   const std::string& path) {
  std::lock_guard lock(backup_log_mutex);
  const std::string file = backup_log_path(run_dir);
  std::string content = read_whole(file);
  const std::optional<std::string> record =
      text::utf8_to_gb(kind + kFieldSeparator + text::date_text(today) + kFieldSeparator + path);
  if (!record) return;
  content += *record + kRecordEnd;
  QSaveFile out(QString::fromStdString(file));
  if (out.open(QIODevice::WriteOnly)) {
    out.write(content.data(), static_cast<qint64>(content.size()));
    out.commit();
  }
}

// The files SQLite keeps beside a database; it would read any left there into a new file of that name.
void remove_journals(const std::string& path) {
  std::error_code ec;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(text::utf8_path(path + suffix), ec);
}

// Writes a copy of `from` to `target` whole or not at all: the copy is made beside it under another name and
// takes the target's name only once complete. The copy keeps its journal in itself, so the file alone is
// the database wherever it is carried.
bool copy_to_file(store::DbConnection& from, const std::string& target) {
  const std::string part = target + ".part";
  std::error_code ec;
  fs::remove(text::utf8_path(part), ec);
  remove_journals(part);
  remove_journals(target);
  std::string error;
  bool ok = store::copy_database_to_file(from, part, store::kDatabasePassword, error).has_value();
  if (ok) {
    fs::rename(text::utf8_path(part), text::utf8_path(target), ec);
    ok = !ec;
  }
  fs::remove(text::utf8_path(part), ec);
  remove_journals(part);
  return ok;
}

std::string aside_stamp(const text::LocalTime& now) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", now.hour, now.minute, now.second);
  return text::iso_date(now) + "-" + buf;
}

}  // namespace

OutcomeTexts outcome_texts(BackupOutcome outcome) {
  switch (outcome) {
    case BackupOutcome::no_database:
      return {"找不到当前数据库!", "系统管理--备份数据--找不到当前数据库!"};
    case BackupOutcome::failed:
      return {"备份失败", "系统管理--备份数据失败!"};
    case BackupOutcome::done:
      break;
  }
  return {"备份成功", "系统管理--备份数据成功!"};
}

OutcomeTexts outcome_texts(RestoreOutcome outcome) {
  switch (outcome) {
    case RestoreOutcome::not_program_database:
      return {"恢复失败！\n文件不是本程序的数据库", "系统管理--恢复数据失败!文件不是本程序的数据库"};
    case RestoreOutcome::import_running:
      return {"恢复失败！\n正在导入卡密,请导入结束后再恢复", "系统管理--恢复数据失败!正在导入卡密,请导入结束后再恢复"};
    case RestoreOutcome::failed:
      return {"恢复失败！", "系统管理--恢复数据失败!"};
    case RestoreOutcome::done:
      break;
  }
  return {"恢复成功！", "系统管理--恢复数据成功!"};
}

std::string backup_copy_path(const std::string& folder, const text::LocalTime& today) {
  return folder + "/" + text::date_text(today) + "数据/data.mdb";
}

BackupOutcome run_backup(const std::string& run_dir, const std::string& folder, const text::LocalTime& today) {
  const std::string source_path = database_path(run_dir);
  std::error_code ec;
  if (!fs::is_regular_file(text::utf8_path(source_path), ec)) return BackupOutcome::no_database;
  const std::string target = backup_copy_path(folder, today);
  fs::create_directories(text::utf8_path(target).parent_path(), ec);
  store::DbConnection source;
  // A connection that may write lets the copy fold the log into the file and take the file's bytes; a
  // database that cannot be written is still copied, page by page.
  const bool opened = source.open(source_path, store::kDatabasePassword) ||
                      source.open_read_only(source_path, store::kDatabasePassword);
  if (!opened || !copy_to_file(source, target)) return BackupOutcome::failed;
  append_record(run_dir, "备份", today, folder + "/" + text::date_text(today) + "数据\\data.mdb");
  return BackupOutcome::done;
}

RestoreOutcome run_restore(const std::string& run_dir, const std::string& file, const text::LocalTime& today,
                           std::mutex& delivery_lock, std::mutex& import_lock) {
  store::DbConnection source;
  if (!source.open_read_only(file, store::kDatabasePassword) || !store::passes_integrity_check(source))
    return RestoreOutcome::not_program_database;

  const std::unique_lock importing(import_lock, std::try_to_lock);
  if (!importing) return RestoreOutcome::import_running;
  std::lock_guard lock(delivery_lock);
  store::DbConnection current;
  if (!current.open(database_path(run_dir), store::kDatabasePassword)) return RestoreOutcome::failed;
  // The data in use is kept aside until the restored data has proved sound.
  const std::string aside = database_path(run_dir) + ".bak-" + aside_stamp(today);
  if (!copy_to_file(current, aside)) return RestoreOutcome::failed;
  std::string error;
  // The copy is one transaction: when it fails the data in use is untouched; only data that arrived but
  // proves unsound has to be put back from the copy kept aside.
  const bool copied = store::copy_database(source, current, error);
  // A copy from before the delivery journal or the settings table gets them at once: what follows needs them.
  const bool restored = copied && store::passes_integrity_check(current) && store::has_program_tables(current) &&
                        store::ensure_delivery_journal(current) && store::ensure_settings_table(current);
  bool old_data_in_place = !copied;
  if (copied && !restored) {
    store::DbConnection kept;
    old_data_in_place =
        kept.open_read_only(aside, store::kDatabasePassword) && store::copy_database(kept, current, error);
  }
  std::error_code ec;
  if (restored || old_data_in_place) fs::remove(text::utf8_path(aside), ec);
  if (!restored) return RestoreOutcome::failed;
  append_record(run_dir, "恢复", today, file);
  return RestoreOutcome::done;
}

std::vector<std::vector<std::string>> load_backup_log(const std::string& run_dir) {
  std::vector<std::vector<std::string>> rows;
  const std::string content = read_whole(backup_log_path(run_dir));
  const std::string_view separator = kFieldSeparator;
  const std::string_view end = kRecordEnd;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t stop = content.find(end, start);
    if (stop == std::string::npos) stop = content.size();
    const std::string line =
        text::gb_to_utf8(std::string_view(content).substr(start, stop - start)).value_or(std::string());
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t at; fields.size() < 2 && (at = line.find(separator, from)) != std::string::npos;
         from = at + separator.size())
      fields.push_back(line.substr(from, at - from));
    fields.push_back(line.substr(from));
    rows.push_back(std::move(fields));
    start = stop + end.size();
  }
  return rows;
}

}  // namespace varnel::records
