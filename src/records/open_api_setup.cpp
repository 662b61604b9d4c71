#include "records/open_api_setup.h"

#include <algorithm>

#include "delivery/channel_choice.h"
#include "market/endpoints.h"
#include "store/db_connection.h"
#include "store/db_settings.h"
#include "text/ini_file.h"

namespace varnel::records {
namespace {

// A secret pasted with its line break or a tab would sign every call wrongly, without a visible cause.
bool printable(const std::string& text) {
  return !text.empty() &&
         std::ranges::none_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::string check(const OpenApiSetup& setup) {
  if (!market::valid_app_key(setup.app_key)) return "App Key 应为数字,请核对后重新输入!";
  for (const std::optional<std::string>* secret : {&setup.app_secret, &setup.session}) {
    if (*secret && !printable(**secret)) return "App Secret 和授权码不能为空,也不能含有换行等不可见字符!";
  }
  return {};
}

}  // namespace

std::string save_open_api_setup(const std::filesystem::path& run_dir, store::DbConnection& db,
                                const OpenApiSetup& setup) {
  if (std::string wrong = check(setup); !wrong.empty()) return wrong;
  const std::filesystem::path file = market::endpoints_file(run_dir);
  market::LoadedEndpoints loaded = market::load_endpoints(file, {});
  if (!loaded.error.empty()) return loaded.error;
  std::string old_text;
  const bool had_file = text::read_file_whole(file, old_text);
  loaded.endpoints.open_api_app_key = setup.app_key;
  if (!db.begin_transaction()) return "无法保存到数据库,开放平台设置未改变!";
  bool stored = (!setup.app_secret || store::write_setting(db, delivery::kOpenApiSecretSetting, *setup.app_secret)) &&
                (!setup.session || store::write_setting(db, delivery::kOpenApiSessionSetting, *setup.session));
  if (!stored) {
    db.rollback_transaction();
    return "无法保存到数据库,开放平台设置未改变!";
  }
  if (!market::save_open_api_endpoint(file, loaded.endpoints)) {
    db.rollback_transaction();
    return "无法写入 data/endpoints.ini,开放平台设置未改变!";
  }
  if (db.commit_transaction()) return {};
  db.rollback_transaction();
  // The file went first: it goes back to what it was, as far as it can; the answer is the database's failure.
  std::error_code ignored;
  if (had_file)
    (void)text::write_file_whole(file, old_text);
  else
    std::filesystem::remove(file, ignored);
  return "无法保存到数据库,开放平台设置未改变!";
}

OpenApiSetupShown current_open_api_setup(const std::filesystem::path& run_dir, store::DbConnection& db) {
  const market::LoadedEndpoints loaded = market::load_endpoints(market::endpoints_file(run_dir), {});
  return {loaded.endpoints.open_api_app_key,
          !store::read_setting(db, delivery::kOpenApiSecretSetting).value_or("").empty(),
          !store::read_setting(db, delivery::kOpenApiSessionSetting).value_or("").empty(), loaded.error};
}

}  // namespace varnel::records
