#pragma once
// The one process-wide record shared by the window thread and the delivery passes.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "delivery/delivery_settings.h"

namespace varnel::delivery {

// Logged at start, and shown when delivery refuses to start, while the template file cannot be decoded.
inline constexpr const char* kMessageTemplateUnreadable = "旺旺消息模板无法识别,请在系统管理中重新保存!";

class AppState {
 public:
  // Set once by the operator login, before any worker exists.
  std::string operator_account;

  std::atomic<bool> running{false};            // delivery is switched on; mirrors the start button
  std::atomic<bool> detection_enabled{false};  // a finished detection pass re-arms its timer
  std::atomic<bool> delivery_enabled{false};   // delivery and resend passes work and re-arm
  std::mutex delivery_lock;                    // held by every pass for its whole work
  // Held by a card-key import for its whole work: a restore must not replace the data under it.
  std::mutex import_lock;

  // The templates are saved on the window thread while a pass may be composing a message.
  std::string message_template() const;
  std::string rating_text() const;
  // A template set is readable; one that could not be decoded is not, and delivery refuses to start
  // until a template is saved.
  void set_message_template(std::string text);
  void set_message_template_unreadable();
  bool message_template_readable() const;
  void set_rating_text(std::string text);

  // The operator's cadence in force; none until data/settings.ini was read (the engine's timing then stays as
  // it was configured). Saved on the window thread, read by each pass when it starts.
  std::optional<DeliverySettings> delivery_settings() const;
  void set_delivery_settings(const DeliverySettings& settings);

 private:
  mutable std::mutex text_mutex_;
  std::string message_template_;
  bool message_template_readable_ = true;
  std::string rating_text_;
  std::optional<DeliverySettings> delivery_settings_;
};

}  // namespace varnel::delivery
