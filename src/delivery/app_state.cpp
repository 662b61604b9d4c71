#include "delivery/app_state.h"

namespace varnel::delivery {

std::string AppState::message_template() const {
  std::lock_guard lock(text_mutex_);
  return message_template_;
}

std::string AppState::rating_text() const {
  std::lock_guard lock(text_mutex_);
  return rating_text_;
}

void AppState::set_message_template(std::string text) {
  std::lock_guard lock(text_mutex_);
  message_template_ = std::move(text);
  message_template_readable_ = true;
}

void AppState::set_message_template_unreadable() {
  std::lock_guard lock(text_mutex_);
  message_template_.clear();
  message_template_readable_ = false;
}

bool AppState::message_template_readable() const {
  std::lock_guard lock(text_mutex_);
  return message_template_readable_;
}

void AppState::set_rating_text(std::string text) {
  std::lock_guard lock(text_mutex_);
  rating_text_ = std::move(text);
}

std::optional<DeliverySettings> AppState::delivery_settings() const {
  std::lock_guard lock(text_mutex_);
  return delivery_settings_;
}

void AppState::set_delivery_settings(const DeliverySettings& settings) {
  std::lock_guard lock(text_mutex_);
  delivery_settings_ = settings;
}

}  // namespace varnel::delivery
