#pragma once
// Where alerts go, section [alerts] of data/settings.ini in the run directory:
//
//   [alerts]
//   webhook_url = https://...     empty: no webhook; http:// or https://
//   webhook_format = json         json, dingtalk or feishu
//   smtp_url = smtps://host:465   empty: no e-mail; smtps://host[:port] or smtp://host[:port] (STARTTLS required)
//   smtp_user = shop@example.com  empty: the server is not logged in to
//   mail_from = shop@example.com
//   mail_to = a@example.com; b@example.com   one or more, separated by "," or ";"
//   low_stock = 5                 (0 to 100000) unused keys of an item below which it is reported; 0: never
//
// The SMTP password is a secret: it lives only in the database, sealed for this computer's user
// (kSmtpPasswordSetting). A missing
// file or key means the default (no channel, low_stock 5); a file that cannot be used means no alerts at all.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "alerts/alert.h"

namespace varnel::alerts {

struct AlertSettings {
  std::string webhook_url;
  WebhookFormat webhook_format = WebhookFormat::json;
  std::string smtp_url;
  std::string smtp_user;
  std::string mail_from;
  std::string mail_to;
  int low_stock = 5;
  friend bool operator==(const AlertSettings&, const AlertSettings&) = default;
};

inline constexpr int kMaxLowStock = 100000;
// The name of the SMTP password in the database's settings table (store::read_secret).
inline constexpr const char* kSmtpPasswordSetting = "smtp_password";
inline constexpr const char* kSmtpPasswordFromElsewhere =
    "SMTP密码是在另一台电脑或另一个用户下保存的,在此无法读取,请在提醒设置中重新输入!";

struct LoadedAlertSettings {
  AlertSettings settings;  // the defaults when the file cannot be used
  std::string error;       // empty, or what is wrong with the file (its line named)
};
LoadedAlertSettings load_alert_settings(const std::filesystem::path& file);

// Writes the [alerts] section, every other line of the file kept; the file is replaced whole. False, with the
// file as it was, when it could not be written.
bool save_alert_settings(const std::filesystem::path& file, const AlertSettings& settings);

struct SettingsFault {
  std::string key;      // the key whose value is wrong or missing
  std::string message;  // for the operator
};
// The first thing that keeps these settings from being used; nothing when they can be.
std::optional<SettingsFault> settings_fault(const AlertSettings& settings);

// The addresses of mail_to, blanks around them dropped.
std::vector<std::string> mail_recipients(const std::string& mail_to);

// The keys' names of the webhook formats ("json", "dingtalk", "feishu").
const char* format_name(WebhookFormat format);

}  // namespace varnel::alerts
