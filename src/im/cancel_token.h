#pragma once
// A request to end waits early. Its owner (the delivery engine for the waits of its passes, the main window
// for the window thread's) hands it to the waits it may have to cut short; no other wait sees the request.
// Cancelling is final.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace varnel::im {

class CancelToken {
 public:
  CancelToken() = default;
  CancelToken(const CancelToken&) = delete;
  CancelToken& operator=(const CancelToken&) = delete;

  // Ends the waits in progress with this token and makes later ones return at once. Any thread.
  void cancel();
  bool cancelled() const { return cancelled_; }
  // Blocks until the deadline or the cancel, whichever comes first; true when cancelled.
  bool wait_until(std::chrono::steady_clock::time_point deadline) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace varnel::im
