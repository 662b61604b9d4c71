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
  if (!text::read_file_whole(file, text)) return "(no file)";
  return text;
}

class HeadlessOpenApi : public ::testing::Test {
 protected:
  QStringList args(const std::string& app_key) const {
    return {"--run-dir", QString::fromStdString(dir.str()), "--set-open-api", QString::fromStdString(app_key)};
  }
  // The secrets on standard input, one a line.
  ProgramRun set(const std::string& app_key, const std::string& secret, const std::string& session) {
    return run_program(args(app_key), secret + "\n" + session + "\n");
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

// While the command runs, every user of the computer sees its arguments (ps, /proc): no secret is among them.
TEST_F(HeadlessOpenApi, TheArgumentsNeverShowTheSecrets) {
  QProcess program;
  program.start(VARNEL_PROGRAM, args("23000001"));
  ASSERT_TRUE(program.waitForStarted());
  // /proc tells no size, so it is read as a stream to its end.
  std::ifstream proc("/proc/" + std::to_string(program.processId()) + "/cmdline", std::ios::binary);
  const std::string cmdline{std::istreambuf_iterator<char>(proc), {}};
  EXPECT_NE(cmdline.find("23000001"), std::string::npos);
  program.write("s3cr3t-value\r\n6100a-session\n");
  program.closeWriteChannel();
  ASSERT_TRUE(program.waitForFinished(60000));  // a hang guard
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  EXPECT_EQ(cmdline.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(cmdline.find("6100a"), std::string::npos);
  const auto secrets = stored();
  ASSERT_TRUE(secrets);
  EXPECT_EQ(secrets->app_secret, "s3cr3t-value");
  EXPECT_EQ(secrets->session, "6100a-session");
}

TEST_F(HeadlessOpenApi, TheOldArgumentsStillWorkForOneReleaseWithAWarning) {
  const ProgramRun run = run_program(args("23000001") + QStringList{"s3cr3t-value", "6100a-session"});
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_NE(
      run.error.find("varnel: warning: --set-open-api APP_KEY APP_SECRET SESSION puts a secret into the arguments"),
      std::string::npos)
      << run.error;
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->session, "6100a-session");
}

TEST_F(HeadlessOpenApi, InputWithoutBothSecretsChangesNothing) {
  const ProgramRun run = run_program(args("23000001"), "only-the-secret\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.error, "请在标准输入中给出App Secret和授权码,每行一个!\n");
  EXPECT_FALSE(stored());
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
