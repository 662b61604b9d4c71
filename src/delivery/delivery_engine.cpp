#include "delivery/delivery_engine.h"

#include "delivery/delivery_log.h"
#include "delivery/web_channel.h"
#include "store/schema.h"

namespace varnel::delivery {

DeliveryEngine::DeliveryEngine(AppState& state, im::WindowSystem& ws, TimersPort& timers, LogSink log,
                               EngineConfig config)
    : state_(state),
      ws_(ws),
      timers_(timers),
      log_(std::move(log)),
      config_(std::move(config)),
      market_(std::make_unique<WebChannel>(config_.endpoints)),
      last_worked_ms_(timers.now_ms() - 3600 * 1000LL),
      // The first detection may come forward at once.
      last_detection_ms_(timers.now_ms() - kBackToBackDetectionMs),
      health_(log_),
      store_(config_.database_path, config_.on_step) {}

DeliveryEngine::~DeliveryEngine() { shutdown(); }

ToggleResult DeliveryEngine::toggle_delivery(bool market_logged_in) {
  // The same checks come first for a pause, as for a start; the open platform needs no marketplace login. A
  // start goes by the channel the settings name now, a pause by the one delivery runs on.
  // A settings file that cannot be used is told as such below, not as a missing login.
  const LoadedChannelKind chosen = state_.running || config_.settings_file.empty()
                                       ? LoadedChannelKind{running_kind_, kDefaultPullMaxSeconds, {}}
                                       : load_channel_kind(config_.settings_file);
  if (chosen.error.empty() && chosen.kind == ChannelKind::web && !market_logged_in) {
    log_(log_line::kNotLoggedIn);
    return ToggleResult::not_logged_in;
  }
  if (!im_ready()) {
    log_(log_line::kImNotInitialised);
    return ToggleResult::im_not_initialised;
  }
  if (state_.running) {
    state_.running = false;
    state_.detection_enabled = false;
    state_.delivery_enabled = false;
    timers_.stop_all();
    return ToggleResult::paused;
  }
  if (!state_.message_template_readable()) {
    log_(log_line::template_unreadable());
    return ToggleResult::template_unreadable;
  }
  if (!config_.settings_file.empty()) {
    const LoadedDeliverySettings loaded = load_delivery_settings(config_.settings_file);
    settings_error_ = loaded.error;
    if (!settings_error_.empty()) {
      log_(log_line::start_refused(settings_error_));
      return ToggleResult::settings_unreadable;
    }
    state_.set_delivery_settings(loaded.settings);
    if (!choose_channel_for_start()) {
      log_(log_line::start_refused(settings_error_));
      return ToggleResult::settings_unreadable;
    }
  }
  health_.end(HealthState::delivery_paused, {}, log_line::started_again());
  state_.running = true;
  state_.detection_enabled = true;
  state_.delivery_enabled = true;
  // The first passes run at once; each arms its own timer when it ends.
  start_worker(TimerId::detection);
  start_worker(TimerId::delivery);
  return ToggleResult::started;
}

bool DeliveryEngine::choose_channel_for_start() {
  market::Endpoints endpoints = config_.endpoints;
  if (!config_.endpoints_file.empty()) {
    const market::Endpoints now = market::load_endpoints(config_.endpoints_file, {}).endpoints;
    endpoints.open_api_gateway = now.open_api_gateway;
    endpoints.open_api_app_key = now.open_api_app_key;
  }
  ChosenChannel chosen = choose_channel(
      config_.settings_file, endpoints,
      [this]() -> std::optional<OpenApiSecrets> {
        store::DbConnection db;
        if (!db.open(config_.database_path, store::kDatabasePassword)) return std::nullopt;
        return read_open_api_secrets(db);
      },
      log_, [this] { return timers_.now_ms(); });
  if (!chosen.channel) {
    settings_error_ = chosen.error;
    return false;
  }
  running_kind_ = chosen.kind;
  std::lock_guard lock(chosen_mutex_);
  chosen_market_ = std::move(chosen.channel);
  return true;
}

void DeliveryEngine::adopt_chosen_channel() {
  std::lock_guard lock(chosen_mutex_);
  if (!chosen_market_) return;
  market_ = std::move(chosen_market_);
  pushing_ = market_->pushes_payments();
  // The first detection of a new channel reads its whole listing.
  if (pushing_) last_detection_ms_ = timers_.now_ms() - 24 * 3600 * 1000LL;
}

void DeliveryEngine::stop_if_channel_says() {
  const std::optional<std::string> reason = market_->take_stop();
  if (reason && state_.running) pause_after_fault(*reason);
}

void DeliveryEngine::timer_fired(TimerId timer) { start_worker(timer); }

void DeliveryEngine::start_worker(TimerId kind) {
  workers_.start([this, kind] {
    switch (kind) {
      case TimerId::detection:
        detection_pass();
        break;
      case TimerId::delivery:
        delivery_pass(PassMode::queue);
        break;
      case TimerId::resend:
        delivery_pass(PassMode::resend);
        break;
    }
  });
}

void DeliveryEngine::set_on_paused(std::function<void()> on_paused) {
  std::lock_guard lock(on_paused_mutex_);
  on_paused_ = std::move(on_paused);
}

void DeliveryEngine::set_on_delivered(std::function<void(const std::string&)> on_delivered) {
  std::lock_guard lock(on_paused_mutex_);
  on_delivered_ = std::move(on_delivered);
}

void DeliveryEngine::set_im(const im::ImWindows& windows) {
  {
    std::lock_guard lock(im_mutex_);
    im_ = windows;
  }
  if (windows.known()) health_.end(HealthState::im_closed, {}, log_line::im_back());
}

im::ImWindows DeliveryEngine::im() const {
  std::lock_guard lock(im_mutex_);
  return im_;
}

bool DeliveryEngine::im_ready() const { return im().known(); }

Timing DeliveryEngine::timing() const {
  const std::optional<DeliverySettings> settings = state_.delivery_settings();
  return settings ? timing_with(config_.timing, *settings) : config_.timing;
}

void DeliveryEngine::pause_after_fault(const std::string& reason) {
  state_.detection_enabled = false;
  state_.delivery_enabled = false;
  state_.running = false;
  timers_.stop_all();
  std::function<void()> on_paused;
  {
    std::lock_guard lock(on_paused_mutex_);
    on_paused = on_paused_;
  }
  if (on_paused) on_paused();
  if (!reason.empty()) health_.begin(HealthState::delivery_paused, {}, log_line::paused_itself(reason));
}

void DeliveryEngine::shutdown() {
  if (exiting_.exchange(true)) return;
  state_.detection_enabled = false;
  state_.delivery_enabled = false;
  timers_.stop_all();
  // A pass waiting in the IM chat wakes up now and stops before consigning.
  waits_.cancel();
  workers_.close_and_join();
  store_.close();
}

void DeliveryEngine::wait_for_workers() { workers_.join_all(); }

}  // namespace varnel::delivery
