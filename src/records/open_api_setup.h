#pragma once
// What the shop sets up to deliver through the open platform: the app key (data/endpoints.ini, [open_api]),
// the app secret and the seller's authorisation (the database only, sealed for this computer's user). Shared by the
// system page and `varnel --set-open-api`.

#include <filesystem>
#include <optional>
#include <string>

namespace varnel::store {
class DbConnection;
}

namespace varnel::records {

struct OpenApiSetup {
  std::string app_key;
  std::optional<std::string> app_secret;  // none: the stored one stays
  std::optional<std::string> session;     // none: the stored one stays
};

// Checks the values and stores them all, or nothing; empty when stored, else what is wrong for the operator.
std::string save_open_api_setup(const std::filesystem::path& run_dir, store::DbConnection& db,
                                const OpenApiSetup& setup);

// What the settings hold now; the secrets only as whether they are there.
struct OpenApiSetupShown {
  std::string app_key;
  bool secret_stored = false;
  bool session_stored = false;
  bool secrets_foreign = false;  // stored on another computer or by another user: to be given again
  std::string error;             // the endpoints file cannot be used
};
OpenApiSetupShown current_open_api_setup(const std::filesystem::path& run_dir, store::DbConnection& db);

inline constexpr const char* kOpenApiSaved = "开放平台设置已保存";
inline constexpr const char* kOpenApiSecretsFromElsewhere =
    "开放平台的App Secret和授权码是在另一台电脑或另一个用户下保存的,在此无法读取,请在系统管理的开放平台中重新输入!";

}  // namespace varnel::records
