#pragma once
// A log sink that writes a line once a minute at most: the first time at once, the repeats within the minute
// as one line with their count when the minute is over (at the next line written, or at the end).

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "base/log_sink.h"

namespace varnel::delivery {

inline constexpr long long kFoldMs = 60000;

class FoldedLog {
 public:
  FoldedLog(LogSink log, std::function<long long()> now_ms);
  ~FoldedLog();
  FoldedLog(const FoldedLog&) = delete;
  FoldedLog& operator=(const FoldedLog&) = delete;

  void write(const std::string& line);

 private:
  // Writes the count of each line whose minute is over (all of them when `all`).
  void close_minutes(long long now, bool all);

  struct Minute {
    long long began = 0;
    int repeats = 0;
  };
  const LogSink log_;
  const std::function<long long()> now_ms_;
  std::mutex mutex_;
  std::map<std::string, Minute> minutes_;
};

// "<line>(一分钟内又出现N次)"
std::string repeated_line(const std::string& line, int repeats);

}  // namespace varnel::delivery
