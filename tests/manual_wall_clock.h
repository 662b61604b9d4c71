#pragma once
// A system-clock time that tests move by hand, shared by the copies of its clock function (the client's
// and the simulated platform's may be the same clock).

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace varnel::testing {

class ManualWallClock {
 public:
  using time_point = std::chrono::system_clock::time_point;

  // 2026-03-05 05:05:09 UTC, 13:05:09 on the platform's clock.
  explicit ManualWallClock(time_point start = time_point(std::chrono::seconds(1772687109)))
      : ms_(std::make_shared<std::atomic<long long>>(ms_of(start))) {}

  time_point now() const { return time_point(std::chrono::milliseconds(ms_->load())); }
  void advance(std::chrono::milliseconds by) { *ms_ += by.count(); }
  std::function<time_point()> clock() const {
    auto ms = ms_;
    return [ms] { return time_point(std::chrono::milliseconds(ms->load())); };
  }

 private:
  static long long ms_of(time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  }
  std::shared_ptr<std::atomic<long long>> ms_;
};

}  // namespace varnel::testing
