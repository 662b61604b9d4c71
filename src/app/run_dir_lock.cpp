#include "app/run_dir_lock.h"

#include <QString>

namespace varnel::app {

RunDirLock::RunDirLock(const std::string& run_dir)
    : file_(QString::fromStdString(run_dir) + "/" + QString::fromUtf8(kRunDirLockFile)) {
  // A program may run for weeks: only a dead holder makes the lock stale, never its age.
  file_.setStaleLockTime(0);
}

RunDirLockState RunDirLock::acquire() {
  if (file_.tryLock(0)) return RunDirLockState::acquired;
  return file_.error() == QLockFile::LockFailedError ? RunDirLockState::held_elsewhere : RunDirLockState::unavailable;
}

}  // namespace varnel::app
