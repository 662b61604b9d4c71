#include "alerts/alert_dispatcher.h"

#include <utility>

#include "alerts/mail_message.h"
#include "text/log_text.h"

namespace varnel::alerts {
namespace {

constexpr const char* kTestEvent = "test";
constexpr const char* kTestText = "这是一条测试提醒";

std::vector<Channel> configured_channels(const AlertSettings& settings) {
  std::vector<Channel> channels;
  if (!settings.webhook_url.empty()) channels.push_back(Channel::webhook);
  if (!settings.smtp_url.empty()) channels.push_back(Channel::mail);
  return channels;
}

}  // namespace

const char* channel_name(Channel channel) { return channel == Channel::webhook ? "webhook" : "邮件"; }

AlertDispatcher::AlertDispatcher(AlertSettings settings, std::string smtp_password, LogSink log, RetryPolicy policy)
    : log_(std::move(log)),
      policy_(std::move(policy)),
      config_{std::move(settings), std::move(smtp_password)},
      worker_([this] { run(); }) {}

AlertDispatcher::~AlertDispatcher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cancel_ = true;
  wake_.notify_all();
  worker_.join();
}

void AlertDispatcher::post(Alert alert) {
  // The text is a log line: its outside parts are shown escaped there as here.
  alert.text = text::log_escaped(alert.text);
  alert.shop = text::log_escaped(alert.shop);
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    if (alerts_.size() >= kMaxQueuedAlerts) {
      alerts_.pop_front();
      ++dropped_;
    }
    alerts_.push_back({std::move(alert), {}});
  }
  wake_.notify_one();
}

void AlertDispatcher::set_settings(AlertSettings settings, std::string smtp_password) {
  std::lock_guard lock(mutex_);
  config_ = {std::move(settings), std::move(smtp_password)};
}

void AlertDispatcher::send_test(TestDone done) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tests_.push_back({{kTestEvent, kTestText, iso_local_time(std::chrono::system_clock::now()), {}}, std::move(done)});
  }
  wake_.notify_one();
}

void AlertDispatcher::run() {
  for (;;) {
    Job job;
    Config config;
    std::size_t dropped = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !alerts_.empty() || !tests_.empty(); });
      if (stopping_) return;
      // The operator waits for a test; alerts wait for no one.
      std::deque<Job>& queue = tests_.empty() ? alerts_ : tests_;
      job = std::move(queue.front());
      queue.pop_front();
      config = config_;
      dropped = std::exchange(dropped_, 0);
    }
    if (dropped > 0 && log_) log_("提醒过多--已丢弃最早的" + std::to_string(dropped) + "条提醒");
    if (job.test_done) {
      std::vector<ChannelResult> results = deliver(job.alert, config, 1);
      if (!cancel_) job.test_done(std::move(results));
      continue;
    }
    for (const ChannelResult& result : deliver(job.alert, config, policy_.pauses.size() + 1)) {
      // A try cut short by the exit is no failure of the channel.
      if (!result.sent && !cancel_ && log_)
        log_(std::string("提醒发送失败--") + channel_name(result.channel) + "--" + result.reason);
    }
  }
}

std::vector<ChannelResult> AlertDispatcher::deliver(const Alert& alert, const Config& config, std::size_t tries) {
  std::vector<ChannelResult> results;
  for (const Channel channel : configured_channels(config.settings)) {
    TryResult outcome;
    for (std::size_t done = 1;; ++done) {
      outcome = try_once(channel, alert, config);
      if (outcome.sent || done >= tries || !pause(policy_.pauses[done - 1])) break;
    }
    results.push_back({channel, outcome.sent, std::move(outcome.reason)});
  }
  return results;
}

TryResult AlertDispatcher::try_once(Channel channel, const Alert& alert, const Config& config) {
  const AlertSettings& settings = config.settings;
  if (channel == Channel::webhook)
    return post_webhook(settings.webhook_url, webhook_body(settings.webhook_format, alert), policy_.limits, cancel_);
  const MailEnvelope envelope{settings.mail_from, mail_recipients(settings.mail_to)};
  return send_mail({settings.smtp_url, settings.smtp_user, config.smtp_password}, envelope,
                   mail_message(alert, envelope, std::chrono::system_clock::now()), policy_.limits, cancel_);
}

bool AlertDispatcher::pause(std::chrono::milliseconds length) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, length, [this] { return stopping_; });
}

}  // namespace varnel::alerts
