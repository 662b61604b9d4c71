#pragma once

#include <cstdio>
#include <string>

#include "text/date_text.h"

namespace varnel::app {

// The day's log file: <run dir>/操作日志/<date text>.txt, named after the day of closing.
std::string log_file_path(const std::string& run_dir, const text::LocalTime& closing);

// Appends the run's log (UTF-8) to the day's file as GB18030, making the folder when missing.
[[nodiscard]] bool append_run_log(const std::string& run_dir, const text::LocalTime& closing,
                                  const std::string& log_text);

// Logged at start when the previous run left its running file behind.
inline constexpr const char* kPreviousRunUnfinished = "程序上次意外退出,其操作日志已补存到当日的日志文件!";

// The running run's log as it is written: <run dir>/操作日志/.running.txt.
std::string running_log_path(const std::string& run_dir);

// Every line of the run reaches the disk as it is logged, so a run that ends in a crash loses none. A clean
// end moves the run into the day's file as before and removes the running file.
class RunningLog {
 public:
  explicit RunningLog(std::string run_dir) : run_dir_(std::move(run_dir)) {}
  ~RunningLog();
  RunningLog(const RunningLog&) = delete;
  RunningLog& operator=(const RunningLog&) = delete;

  [[nodiscard]] bool open();
  // One line (UTF-8, with its CR LF), written as GB18030 and handed to the system at once.
  void append(const std::string& line);
  // Closes and removes the running file: the run is in the day's file now.
  void finish();

 private:
  std::string run_dir_;
  std::FILE* file_ = nullptr;
};

// A running file left behind by a run that did not end cleanly goes to the day's file of its last line's
// date (`today`'s when that cannot be read), and is removed. True when there was one.
[[nodiscard]] bool recover_unfinished_run(const std::string& run_dir, const text::LocalTime& today);

}  // namespace varnel::app
