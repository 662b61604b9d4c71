#pragma once
// One program per run directory: the program (from its login window on) and a headless command that writes
// each hold this lock for as long as they run. A lock left by a process that has died is taken over.
// Needs a QCoreApplication: the lock names its holder by the application's name.

#include <QLockFile>

#include <string>

namespace varnel::app {

inline constexpr const char* kRunDirLockFile = "varnel.lock";

enum class RunDirLockState { acquired, held_elsewhere, unavailable };

class RunDirLock {
 public:
  explicit RunDirLock(const std::string& run_dir);
  RunDirLock(const RunDirLock&) = delete;
  RunDirLock& operator=(const RunDirLock&) = delete;

  // Does not wait: `held_elsewhere` while another live process holds it, `unavailable` when the lock file
  // cannot be made at all (no such folder, no permission).
  RunDirLockState acquire();

 private:
  QLockFile file_;
};

}  // namespace varnel::app
