#include "delivery/channel_choice.h"

#include "delivery/open_api_channel.h"
#include "delivery/web_channel.h"
#include "store/db_connection.h"
#include "store/db_settings.h"
#include "text/ini_file.h"

namespace varnel::delivery {
namespace {

constexpr const char* kSection = "marketplace";
constexpr const char* kChannelKey = "channel";
constexpr const char* kWeb = "web";
constexpr const char* kOpenApi = "open_api";
constexpr const char* kOpenApiSection = "open_api";
constexpr const char* kPullMaxKey = "pull_max_seconds";

// The earliest of two bad lines; 0 stands for none.
int earliest(int bad_line, int line) { return bad_line == 0 || line < bad_line ? line : bad_line; }

}  // namespace

LoadedChannelKind load_channel_kind(const std::filesystem::path& settings_file) {
  text::IniFile ini = text::read_ini_file(settings_file);
  if (ini.usable()) {
    LoadedChannelKind loaded;
    int bad_line = 0;
    for (const auto& [key, value] : ini.section(kSection)) {
      if (key == kChannelKey && value.value == kWeb) {
        loaded.kind = ChannelKind::web;
      } else if (key == kChannelKey && value.value == kOpenApi) {
        loaded.kind = ChannelKind::open_api;
      } else {
        bad_line = earliest(bad_line, value.line);
      }
    }
    for (const auto& [key, value] : ini.section(kOpenApiSection)) {
      const std::optional<int> seconds = text::ini_number(value.value, kLeastPullMaxSeconds, kMostPullMaxSeconds);
      if (key == kPullMaxKey && seconds)
        loaded.pull_max_seconds = *seconds;
      else
        bad_line = earliest(bad_line, value.line);
    }
    if (bad_line == 0) return loaded;
    ini.read = text::IniFile::Read::bad_line;
    ini.bad_line = bad_line;
  }
  return {ChannelKind::web, kDefaultPullMaxSeconds,
          "发货渠道 data/settings.ini " + ini.fault() + ",请改正后再开始自动发货!"};
}

bool save_channel_kind(const std::filesystem::path& settings_file, ChannelKind kind) {
  return text::write_ini_section(settings_file, kSection,
                                 {{kChannelKey, kind == ChannelKind::open_api ? kOpenApi : kWeb}});
}

std::optional<OpenApiSecrets> read_open_api_secrets(store::DbConnection& db) {
  OpenApiSecrets secrets{store::read_secret(db, kOpenApiSecretSetting).value,
                         store::read_secret(db, kOpenApiSessionSetting).value};
  if (secrets.app_secret.empty() || secrets.session.empty()) return std::nullopt;
  return secrets;
}

bool save_pull_max_seconds(const std::filesystem::path& settings_file, int seconds) {
  return text::write_ini_section(settings_file, kOpenApiSection, {{kPullMaxKey, std::to_string(seconds)}});
}

ChosenChannel choose_channel(const std::filesystem::path& settings_file, const market::Endpoints& endpoints,
                             const std::function<std::optional<OpenApiSecrets>()>& read_secrets, LogSink log,
                             std::function<long long()> now_ms) {
  const LoadedChannelKind loaded = load_channel_kind(settings_file);
  if (!loaded.error.empty()) return {loaded.kind, nullptr, loaded.error};
  if (loaded.kind == ChannelKind::web) return {ChannelKind::web, std::make_unique<WebChannel>(endpoints), {}};
  const std::optional<OpenApiSecrets> secrets = read_secrets();
  if (!secrets || endpoints.open_api_app_key.empty() || endpoints.open_api_gateway.empty())
    return {ChannelKind::open_api, nullptr, kOpenApiNotSetUp};
  market::open_api::OpenApiConfig config;
  config.gateway = endpoints.open_api_gateway;
  config.credentials = {endpoints.open_api_app_key, secrets->app_secret, secrets->session};
  config.ca_file = endpoints.ca_file;
  return {ChannelKind::open_api,
          std::make_unique<OpenApiChannel>(
              std::move(config), std::move(log), [] { return std::chrono::system_clock::now(); }, std::move(now_ms),
              loaded.pull_max_seconds * 1000),
          {}};
}

}  // namespace varnel::delivery
