#include "delivery/shop_health.h"

namespace varnel::delivery {

const char* health_state_name(HealthState state) {
  switch (state) {
    case HealthState::low_stock:
      return "low_stock";
    case HealthState::listing_cut:
      return "listing_cut";
    case HealthState::message_owed:
      return "message_owed";
    case HealthState::session_lost:
      return "session_lost";
    case HealthState::im_closed:
      return "im_closed";
    case HealthState::delivery_paused:
      return "delivery_paused";
  }
  return "";
}

void ShopHealth::set_sink(HealthSink sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

bool ShopHealth::begin(HealthState state, const std::string& subject, const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    if (!open_.try_emplace({state, subject}, Opened{text, ++begun_}).second) return false;
  }
  tell({state, true, text});
  return true;
}

bool ShopHealth::end(HealthState state, const std::string& subject, const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    if (open_.erase({state, subject}) == 0) return false;
  }
  tell({state, false, text});
  return true;
}

void ShopHealth::tell(const HealthEvent& event) {
  // Outside the lock: the log and the sink may take their own.
  if (log_) log_(event.text);
  HealthSink sink;
  {
    std::lock_guard lock(mutex_);
    sink = sink_;
  }
  if (sink) sink(event);
}

bool ShopHealth::is_open(HealthState state, const std::string& subject) const {
  std::lock_guard lock(mutex_);
  return open_.contains({state, subject});
}

std::vector<std::string> ShopHealth::open_subjects(HealthState state) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> subjects;
  for (const auto& [key, opened] : open_)
    if (key.first == state) subjects.push_back(key.second);
  return subjects;
}

std::optional<OpenHealthState> ShopHealth::worst() const {
  std::lock_guard lock(mutex_);
  const std::pair<const std::pair<HealthState, std::string>, Opened>* worst = nullptr;
  for (const auto& entry : open_) {
    if (!worst || entry.first.first > worst->first.first ||
        (entry.first.first == worst->first.first && entry.second.order < worst->second.order))
      worst = &entry;
  }
  if (!worst) return std::nullopt;
  return OpenHealthState{worst->first.first, worst->first.second, worst->second.text};
}

}  // namespace varnel::delivery
