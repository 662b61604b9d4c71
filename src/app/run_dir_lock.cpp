#include "app/run_dir_lock.h"

#include <QFileInfo>
#include <QString>

namespace varnel::app {

RunDirLock::RunDirLock(const std::string& run_dir)
    : file_(QString::fromStdString(run_dir) + "/" + QString::fromUtf8(kRunDirLockFile)) {
  // A program may run for weeks: only a dead holder makes the lock stale, never its age.
  file_.setStaleLockTime(0);
}

RunDirLockState RunDirLock::acquire() {
  // QLockFile itself takes over a lock whose pid is gone or belongs to another program.
  const bool left_there = QFileInfo::exists(file_.fileName());
  if (file_.tryLock(0)) {
    took_over_ = left_there;
    return RunDirLockState::acquired;
  }
  if (file_.error() != QLockFile::LockFailedError) return RunDirLockState::unavailable;
  qint64 pid = 0;
  QString host, app;
  if (file_.getLockInfo(&pid, &host, &app)) return RunDirLockState::held_elsewhere;
  // A file that names no holder at all: a crash between making it and writing it. Removing it fails while a
  // live holder keeps it locked (one that is still writing its name).
  if (file_.removeStaleLockFile() && file_.tryLock(0)) {
    took_over_ = true;
    return RunDirLockState::acquired;
  }
  return RunDirLockState::held_elsewhere;
}

}  // namespace varnel::app
