#pragma once
// Sends alerts to the configured channels (webhook, e-mail) on a worker thread of its own, so that no caller
// ever waits for a network: post() only queues, and may be called from any thread under any lock.
//
// Every alert goes out, in the order posted: a later alert waits for the earlier one's tries instead of
// replacing it. Each channel is tried up to three times; a channel that still fails is logged once for that
// alert. The log sink is called only from the worker, never while the dispatcher holds its own lock.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alerts/alert.h"
#include "alerts/alert_settings.h"
#include "alerts/alert_transport.h"
#include "base/log_sink.h"

namespace varnel::alerts {

struct RetryPolicy {
  // The pauses before the second and the third try: a channel is tried once more than there are pauses.
  std::vector<std::chrono::milliseconds> pauses{std::chrono::seconds(2), std::chrono::seconds(8)};
  TryLimits limits;
};

// Alerts waiting beyond this many push out the oldest, which are counted and logged.
inline constexpr std::size_t kMaxQueuedAlerts = 1000;

enum class Channel { webhook, mail };
// "webhook", "邮件": the channel's name in log lines and on the settings page.
const char* channel_name(Channel channel);

struct ChannelResult {
  Channel channel;
  bool sent = false;
  std::string reason;  // why not
};

class AlertDispatcher {
 public:
  using TestDone = std::function<void(std::vector<ChannelResult>)>;

  AlertDispatcher(AlertSettings settings, std::string smtp_password, LogSink log, RetryPolicy policy = {});
  // Takes no more alerts, ends the try at work early and joins the worker; alerts still waiting are dropped.
  ~AlertDispatcher();
  AlertDispatcher(const AlertDispatcher&) = delete;
  AlertDispatcher& operator=(const AlertDispatcher&) = delete;

  void post(Alert alert);
  // In force from the next alert on; the one at work keeps what it started with.
  void set_settings(AlertSettings settings, std::string smtp_password);
  // Sends one test alert (event "test") to each configured channel once, without retries, after the alert at
  // work, and calls `done` on the worker with each channel's outcome (none configured: an empty list).
  void send_test(TestDone done);

 private:
  struct Config {
    AlertSettings settings;
    std::string smtp_password;
  };
  struct Job {
    Alert alert;
    TestDone test_done;  // set for a test
  };

  void run();
  std::vector<ChannelResult> deliver(const Alert& alert, const Config& config, std::size_t tries);
  TryResult try_once(Channel channel, const Alert& alert, const Config& config);
  // False when the dispatcher is stopping.
  bool pause(std::chrono::milliseconds length);

  const LogSink log_;
  const RetryPolicy policy_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> alerts_;
  std::deque<Job> tests_;
  std::size_t dropped_ = 0;
  Config config_;
  bool stopping_ = false;
  std::atomic<bool> cancel_{false};  // ends a try at work
  std::thread worker_;
};

}  // namespace varnel::alerts
