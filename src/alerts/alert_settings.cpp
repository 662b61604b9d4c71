#include "alerts/alert_settings.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "text/ini_file.h"

namespace varnel::alerts {
namespace {

constexpr const char* kSection = "alerts";
constexpr const char* kFormatKey = "webhook_format";
constexpr const char* kLowStockKey = "low_stock";
constexpr WebhookFormat kFormats[] = {WebhookFormat::json, WebhookFormat::dingtalk, WebhookFormat::feishu};

bool has_blank_or_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
}

// The scheme, then a host: what follows it is the receiver's business.
bool url_with_scheme(std::string_view url, std::initializer_list<std::string_view> schemes) {
  if (has_blank_or_control(url)) return false;
  for (const std::string_view scheme : schemes) {
    if (!url.starts_with(scheme)) continue;
    const std::string_view rest = url.substr(scheme.size());
    return !rest.empty() && rest.front() != '/' && rest.front() != ':' && rest.front() != '?';
  }
  return false;
}

bool webhook_url_valid(const std::string& url) { return url.empty() || url_with_scheme(url, {"http://", "https://"}); }
bool smtp_url_valid(const std::string& url) { return url.empty() || url_with_scheme(url, {"smtp://", "smtps://"}); }

// local@domain in ASCII: a server without SMTPUTF8 would refuse anything else.
bool address_valid(std::string_view address) {
  constexpr std::string_view kForbidden = "<>()[],;:\"\\@";
  const size_t at = address.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) return false;
  const std::string_view local = address.substr(0, at);
  const std::string_view domain = address.substr(at + 1);
  auto clean = [&](std::string_view part) {
    return std::none_of(part.begin(), part.end(), [&](unsigned char c) {
      return c <= 0x20 || c >= 0x7F || kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
    });
  };
  return clean(local) && clean(domain) && domain.front() != '.' && domain.back() != '.' &&
         domain.find("..") == std::string_view::npos;
}

std::optional<WebhookFormat> format_named(std::string_view name) {
  for (const WebhookFormat format : kFormats)
    if (name == format_name(format)) return format;
  return std::nullopt;
}

struct TextKey {
  const char* key;
  std::string AlertSettings::*field;
};
constexpr TextKey kTextKeys[] = {
    {"webhook_url", &AlertSettings::webhook_url}, {"smtp_url", &AlertSettings::smtp_url},
    {"smtp_user", &AlertSettings::smtp_user},     {"mail_from", &AlertSettings::mail_from},
    {"mail_to", &AlertSettings::mail_to},
};

// Takes every value the section gives; the line of the first one that cannot be taken, or 0.
int apply(const text::IniSection& values, AlertSettings& settings) {
  int bad_line = 0;
  for (const auto& [key, value] : values) {
    bool taken = false;
    if (key == kFormatKey) {
      const std::optional<WebhookFormat> format = format_named(value.value);
      if (format) settings.webhook_format = *format;
      taken = format.has_value();
    } else if (key == kLowStockKey) {
      const std::optional<int> low_stock = text::ini_number(value.value, 0, kMaxLowStock);
      if (low_stock) settings.low_stock = *low_stock;
      taken = low_stock.has_value();
    }
    for (const TextKey& text_key : kTextKeys) {
      if (key != text_key.key) continue;
      settings.*(text_key.field) = value.value;
      taken = true;
    }
    if (!taken && (bad_line == 0 || value.line < bad_line)) bad_line = value.line;
  }
  return bad_line;
}

}  // namespace

const char* format_name(WebhookFormat format) {
  switch (format) {
    case WebhookFormat::dingtalk:
      return "dingtalk";
    case WebhookFormat::feishu:
      return "feishu";
    case WebhookFormat::json:
      break;
  }
  return "json";
}

std::vector<std::string> mail_recipients(const std::string& mail_to) {
  std::vector<std::string> out;
  std::string_view rest = mail_to;
  while (!rest.empty()) {
    const size_t end = rest.find_first_of(",;");
    std::string_view piece = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.remove_suffix(1);
    if (!piece.empty()) out.emplace_back(piece);
  }
  return out;
}

std::optional<SettingsFault> settings_fault(const AlertSettings& settings) {
  if (!webhook_url_valid(settings.webhook_url))
    return SettingsFault{"webhook_url", "webhook地址不正确,须以http://或https://开头"};
  if (!smtp_url_valid(settings.smtp_url))
    return SettingsFault{"smtp_url", "邮件服务器不正确,须为smtps://主机:465或smtp://主机:587"};
  if (std::any_of(settings.smtp_user.begin(), settings.smtp_user.end(),
                  [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
    return SettingsFault{"smtp_user", "邮件用户名不正确"};
  if (!settings.mail_from.empty() && !address_valid(settings.mail_from))
    return SettingsFault{"mail_from", "发件人地址不正确:" + settings.mail_from};
  const std::vector<std::string> recipients = mail_recipients(settings.mail_to);
  for (const std::string& address : recipients)
    if (!address_valid(address)) return SettingsFault{"mail_to", "收件人地址不正确:" + address};
  if (!settings.smtp_url.empty() && settings.mail_from.empty()) return SettingsFault{"mail_from", "请填写发件人地址"};
  if (!settings.smtp_url.empty() && recipients.empty()) return SettingsFault{"mail_to", "请填写收件人地址"};
  if (settings.low_stock < 0 || settings.low_stock > kMaxLowStock)
    return SettingsFault{kLowStockKey, "库存提醒须为0到" + std::to_string(kMaxLowStock)};
  return std::nullopt;
}

LoadedAlertSettings load_alert_settings(const std::filesystem::path& file) {
  text::IniFile ini = text::read_ini_file(file);
  LoadedAlertSettings loaded;
  if (ini.usable()) {
    const text::IniSection& section = ini.section(kSection);
    int bad_line = apply(section, loaded.settings);
    if (bad_line == 0) {
      const std::optional<SettingsFault> fault = settings_fault(loaded.settings);
      if (!fault) return loaded;
      // A key that is missing altogether is named by the line that asked for e-mail.
      const auto named = section.find(fault->key);
      bad_line = (named != section.end() ? named : section.find("smtp_url"))->second.line;
    }
    ini.read = text::IniFile::Read::bad_line;
    ini.bad_line = bad_line;
  }
  return {{}, "提醒设置 data/settings.ini " + ini.fault() + ",改正前不发送提醒!"};
}

bool save_alert_settings(const std::filesystem::path& file, const AlertSettings& settings) {
  std::vector<std::pair<std::string, std::string>> values;
  values.emplace_back("webhook_url", settings.webhook_url);
  values.emplace_back(kFormatKey, format_name(settings.webhook_format));
  values.emplace_back("smtp_url", settings.smtp_url);
  values.emplace_back("smtp_user", settings.smtp_user);
  values.emplace_back("mail_from", settings.mail_from);
  values.emplace_back("mail_to", settings.mail_to);
  values.emplace_back(kLowStockKey, std::to_string(settings.low_stock));
  return text::write_ini_section(file, kSection, values);
}

}  // namespace varnel::alerts
