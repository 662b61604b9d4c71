#include "app/headless/headless_backup.h"

#include "records/backup_restore.h"

namespace varnel::app {

int run_headless_backup(const std::string& run_dir, const std::string& folder, const text::LocalTime& today,
                        std::ostream& out, std::ostream& err) {
  const records::BackupOutcome outcome = records::run_backup(run_dir, folder, today);
  if (outcome == records::BackupOutcome::done) {
    out << records::outcome_texts(outcome).box << ": " << records::backup_copy_path(folder, today) << "\n";
    return 0;
  }
  err << "varnel: " << records::outcome_texts(outcome).box << "\n";
  return 1;
}

}  // namespace varnel::app
