#pragma once
// One program per run directory: the program (from its login window on) and a headless command that writes
// each hold this lock for as long as they run. A lock file that names no live process of this program (one
// that died, another program that has its pid now, or a file left empty or garbled by a crash while it was
// written) is taken over. Needs a QCoreApplication: the lock names its holder by the application's name.

#include <QLockFile>

#include <string>

namespace varnel::app {

inline constexpr const char* kRunDirLockFile = "varnel.lock";
inline constexpr const char* kLockTakenOver = "运行目录的锁文件不属于任何运行中的本程序,已接管!";

enum class RunDirLockState { acquired, held_elsewhere, unavailable };

class RunDirLock {
 public:
  explicit RunDirLock(const std::string& run_dir);
  RunDirLock(const RunDirLock&) = delete;
  RunDirLock& operator=(const RunDirLock&) = delete;

  // Does not wait: `held_elsewhere` while another live process holds it, `unavailable` when the lock file
  // cannot be made at all (no such folder, no permission).
  RunDirLockState acquire();
  // Whether the acquired lock replaced a file left behind, for a line in the log.
  bool took_over() const { return took_over_; }

 private:
  QLockFile file_;
  bool took_over_ = false;
};

}  // namespace varnel::app
