#include "app/headless/headless_import.h"

#include "app/run_dir_lock.h"
#include "records/card_key_import.h"
#include "store/schema.h"

namespace varnel::app {

int run_headless_import(const std::string& run_dir, const ImportCommand& command, std::ostream& out,
                        std::ostream& err) {
  RunDirLock lock(run_dir);
  switch (lock.acquire()) {
    case RunDirLockState::acquired:
      if (lock.took_over()) err << kLockTakenOver << "\n";
      break;
    case RunDirLockState::held_elsewhere:
      err << "程序已经在运行,请先退出程序再导入卡密!\n";
      return 1;
    case RunDirLockState::unavailable:
      err << "无法锁定运行目录: " << run_dir << "\n";
      return 1;
  }
  const records::ImportRequest request{run_dir + store::kDatabasePath, command.file, command.separator, command.item};
  records::ImportResult result{records::check_import_request(request, command.file)};
  if (result.outcome == records::ImportOutcome::succeeded)
    result = records::import_card_keys(request, {[&](size_t) { return command.skip_duplicates; }, {}});
  const records::ImportReport report = records::import_report(result);
  const bool stored = result.outcome == records::ImportOutcome::succeeded;
  (stored ? out : err) << report.message << "\n";
  return stored ? 0 : 1;
}

}  // namespace varnel::app
