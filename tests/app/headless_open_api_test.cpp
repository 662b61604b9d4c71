// The open platform set up without a window: the app key into the endpoints file, the secret and the seller's
// authorisation into the encrypted database only, all or nothing.

#include <gtest/gtest.h>

#include <fstream>

#include "delivery/channel_choice.h"
#include "market/endpoints.h"
#include "program_run.h"
#include "run_dir.h"
#include "store/db_connection.h"
#include "store/db_settings.h"
#include "store/schema.h"
#include "text/ini_file.h"

namespace varnel::testing {
namespace {

std::string file_text(const std::filesystem::path& file) {
  std::string text;
  EXPECT_TRUE(text::read_file_whole(file, text));
  return text;
}

class HeadlessOpenApi : public ::testing::Test {
 protected:
  ProgramRun set(const std::string& app_key, const std::string& secret, const std::string& session) {
    return run_program({"--run-dir", QString::fromStdString(dir.str()), "--set-open-api",
                        QString::fromStdString(app_key), QString::fromStdString(secret),
                        QString::fromStdString(session)});
  }
  std::optional<delivery::OpenApiSecrets> stored() {
    store::DbConnection db;
    EXPECT_TRUE(db.open(dir.database(), store::kDatabasePassword));
    return delivery::read_open_api_secrets(db);
  }
  std::filesystem::path endpoints() const { return market::endpoints_file(dir.path()); }

  RunDir dir;
};

TEST_F(HeadlessOpenApi, StoresTheKeyInTheFileAndTheSecretsOnlyInTheDatabase) {
  std::ofstream(endpoints()) << "; the shop's own\n[marketplace]\nseller_id = 87654321\n";
  const ProgramRun run = set("23000001", "s3cr3t-value", "6100a-session");
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.output, "开放平台设置已保存(App Key 23000001)\n");
  const std::string text = file_text(endpoints());
  EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(text.find("6100a"), std::string::npos);
  const market::LoadedEndpoints loaded = market::load_endpoints(endpoints(), {});
  EXPECT_EQ(loaded.endpoints.open_api_app_key, "23000001");
  EXPECT_EQ(loaded.endpoints.seller_id, "87654321");
  EXPECT_TRUE(text.starts_with("; the shop's own\n"));
  const auto secrets = stored();
  ASSERT_TRUE(secrets);
  EXPECT_EQ(secrets->app_secret, "s3cr3t-value");
  EXPECT_EQ(secrets->session, "6100a-session");
}

TEST_F(HeadlessOpenApi, WhatCannotBeStoredChangesNothing) {
  struct Case {
    const char* name;
    std::string endpoints_text, app_key, secret, session, error;
  };
  const std::string ok_file = "[marketplace]\nseller_id = 1\n";
  const Case cases[] = {
      {"a letter in the app key", ok_file, "2300x", "s", "t", "App Key 应为数字,请核对后重新输入!"},
      {"a secret pasted with its line break", ok_file, "23000001", "s\n", "t",
       "App Secret 和授权码不能为空,也不能含有换行等不可见字符!"},
      {"an empty session", ok_file, "23000001", "s", "", "App Secret 和授权码不能为空,也不能含有换行等不可见字符!"},
      {"an endpoints file with a wrong line", "[open_api]\ngateway = nowhere\n", "23000001", "s", "t",
       "市场地址配置 data/endpoints.ini 第2行有误,请改正后重新启动!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(endpoints(), std::ios::binary | std::ios::trunc) << c.endpoints_text;
    const ProgramRun run = set(c.app_key, c.secret, c.session);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, c.error + "\n");
    EXPECT_TRUE(run.output.empty());
    EXPECT_EQ(file_text(endpoints()), c.endpoints_text);
    EXPECT_FALSE(stored());
  }
}

}  // namespace
}  // namespace varnel::testing
