#pragma once
// The shop's health: the states in which paid orders stop reaching their buyers, derived from what the passes
// see. A state begins and ends once, with a log line each time (never one a pass), and whoever listens hears
// of each beginning (alerts, the tray). Safe on any thread.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "delivery/delivery_ports.h"

namespace varnel::delivery {

// In rising order of how much they keep from the buyers.
enum class HealthState { low_stock, listing_cut, message_owed, session_lost, im_closed, delivery_paused };

// "low_stock", "listing_cut", "message_owed", "session_lost", "im_closed", "delivery_paused": the names alerts
// carry.
const char* health_state_name(HealthState state);

struct HealthEvent {
  HealthState state;
  bool began = true;
  std::string text;  // the log line
};
using HealthSink = std::function<void(const HealthEvent&)>;

// A state that has begun and not ended. `subject`: the item (low_stock) or the order (message_owed); empty for
// the states of the whole shop.
struct OpenHealthState {
  HealthState state;
  std::string subject;
  std::string text;
  bool operator==(const OpenHealthState&) const = default;
};

class ShopHealth {
 public:
  explicit ShopHealth(LogSink log) : log_(std::move(log)) {}

  // Called with every beginning and ending, from the thread that caused it; it must not wait for the window
  // thread.
  void set_sink(HealthSink sink);

  // Logs `text` and tells the sink when the state was not open already; true then.
  bool begin(HealthState state, const std::string& subject, const std::string& text);
  // Logs `text` and tells the sink when the state was open; true then.
  bool end(HealthState state, const std::string& subject, const std::string& text);

  bool is_open(HealthState state, const std::string& subject = {}) const;
  std::vector<std::string> open_subjects(HealthState state) const;
  // The worst state open, the earliest begun of its kind; none while the shop is healthy.
  std::optional<OpenHealthState> worst() const;

 private:
  void tell(const HealthEvent& event);

  LogSink log_;
  mutable std::mutex mutex_;
  HealthSink sink_;
  struct Opened {
    std::string text;
    long long order = 0;  // when it began, counted
  };
  std::map<std::pair<HealthState, std::string>, Opened> open_;
  long long begun_ = 0;
};

}  // namespace varnel::delivery
