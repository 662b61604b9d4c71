#include "delivery/folded_log.h"

namespace varnel::delivery {

std::string repeated_line(const std::string& line, int repeats) {
  return line + "(一分钟内又出现" + std::to_string(repeats) + "次)";
}

FoldedLog::FoldedLog(LogSink log, std::function<long long()> now_ms)
    : log_(std::move(log)), now_ms_(std::move(now_ms)) {}

FoldedLog::~FoldedLog() {
  std::lock_guard lock(mutex_);
  close_minutes(0, true);
}

void FoldedLog::write(const std::string& line) {
  if (!log_) return;
  const long long now = now_ms_();
  std::lock_guard lock(mutex_);
  close_minutes(now, false);
  const auto [minute, first] = minutes_.try_emplace(line, Minute{now, 0});
  if (first)
    log_(line);
  else
    ++minute->second.repeats;
}

void FoldedLog::close_minutes(long long now, bool all) {
  for (auto it = minutes_.begin(); it != minutes_.end();) {
    if (!all && now - it->second.began < kFoldMs) {
      ++it;
      continue;
    }
    if (it->second.repeats > 0) log_(repeated_line(it->first, it->second.repeats));
    it = minutes_.erase(it);
  }
}

}  // namespace varnel::delivery
