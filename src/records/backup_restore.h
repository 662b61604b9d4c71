#pragma once
// Copies of the database kept by the operator: a backup into a folder of their choice (one folder per day),
// a restore of any earlier copy in place of the data in use, and the record of both in data/Database.dat.

#include <mutex>
#include <string>
#include <vector>

#include "text/date_text.h"

namespace varnel::records {

enum class BackupOutcome { no_database, failed, done };
enum class RestoreOutcome { not_program_database, import_running, failed, done };

struct OutcomeTexts {
  const char* box;
  const char* log;
};
OutcomeTexts outcome_texts(BackupOutcome outcome);
OutcomeTexts outcome_texts(RestoreOutcome outcome);

// Where a backup of the day goes: folder + "/" + date text + "数据/data.mdb".
std::string backup_copy_path(const std::string& folder, const text::LocalTime& today);

// Copies the run directory's database into the day's folder under `folder`, replacing a copy of that day
// whole or not at all, and records it. Changes no data (it opens the database as the program does, and may
// fold the write-ahead log into the file, as any connection may), so it is safe while the program runs.
BackupOutcome run_backup(const std::string& run_dir, const std::string& folder, const text::LocalTime& today);

// Puts the database `file` in place of the data in use, after checking that it is a sound database of this
// program; nothing is replaced otherwise. The data is replaced in one write transaction on the file in use,
// so every open connection of the program reads the restored data at once and none has to be reopened.
// `delivery_lock` is held meanwhile: no delivery pass is at work on the old data. While a card-key import
// holds `import_lock` nothing is replaced: its keys would land on data they were not checked against.
RestoreOutcome run_restore(const std::string& run_dir, const std::string& file, const text::LocalTime& today,
                           std::mutex& delivery_lock, std::mutex& import_lock);

// The rows of Database.dat: kind, date, path. A line with fewer fields gives the fields it has.
std::vector<std::vector<std::string>> load_backup_log(const std::string& run_dir);

}  // namespace varnel::records
