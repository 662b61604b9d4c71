#pragma once
// Which channel reaches the marketplace, section [marketplace] of data/settings.ini in the run directory:
//
//   [marketplace]
//   channel = web       (the seller's web pages, with the marketplace login; the default)
//   channel = open_api  (the open platform, with the app key of data/endpoints.ini and the secret and the
//                        seller's authorisation kept sealed in the database)
//
//   [open_api]
//   pull_max_seconds = 6  (1 to 60) the longest wait between two pulls of the pushed payments: after a pull
//                         that found nothing the next comes 1 s later, then twice as long each time up to
//                         this; after any payment, 1 s again
//
// Read at every start of delivery, so a choice made on the page or in the file counts at the next start.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/log_sink.h"
#include "delivery/market_channel.h"
#include "market/endpoints.h"

namespace varnel::store {
class DbConnection;
}

namespace varnel::delivery {

enum class ChannelKind { web, open_api };

inline constexpr int kDefaultPullMaxSeconds = 6;
inline constexpr int kLeastPullMaxSeconds = 1;
inline constexpr int kMostPullMaxSeconds = 60;

struct LoadedChannelKind {
  ChannelKind kind = ChannelKind::web;  // web when the file cannot be used
  int pull_max_seconds = kDefaultPullMaxSeconds;
  std::string error;  // empty, or what is wrong with the file (its line named)
};
LoadedChannelKind load_channel_kind(const std::filesystem::path& settings_file);
// Writes the [marketplace] section, every other line of the file kept; false, with the file as it was, when
// it could not be written.
[[nodiscard]] bool save_channel_kind(const std::filesystem::path& settings_file, ChannelKind kind);
// Writes the [open_api] section the same way.
[[nodiscard]] bool save_pull_max_seconds(const std::filesystem::path& settings_file, int seconds);

// What the open platform knows the program and the seller by, apart from the app key: kept only in the
// database, sealed for this computer's user (store/db_settings.h), never in a file or the log.
struct OpenApiSecrets {
  std::string app_secret;
  std::string session;  // the seller's authorisation
};
inline constexpr const char* kOpenApiSecretSetting = "open_api_app_secret";
inline constexpr const char* kOpenApiSessionSetting = "open_api_session";
// Both, or none when either is missing or cannot be read.
std::optional<OpenApiSecrets> read_open_api_secrets(store::DbConnection& db);

inline constexpr const char* kOpenApiNotSetUp =
    "开放平台发货需要App Key、App Secret和授权码,请在系统管理的开放平台页设置后再开始自动发货!";

struct ChosenChannel {
  ChannelKind kind = ChannelKind::web;
  std::unique_ptr<MarketChannel> channel;  // none when it cannot be used
  std::string error;                       // then what is wrong, for the operator
};
// The channel the settings file names, built from the endpoints and, for the open platform, the secrets
// (read only then). `log` receives the open platform's call lines; `now_ms` is the steady clock of its holds.
ChosenChannel choose_channel(const std::filesystem::path& settings_file, const market::Endpoints& endpoints,
                             const std::function<std::optional<OpenApiSecrets>()>& read_secrets, LogSink log,
                             std::function<long long()> now_ms);

}  // namespace varnel::delivery
