#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "alerts/alert_settings.h"
#include "temp_dir.h"
#include "text/ini_file.h"

using namespace varnel;
using alerts::AlertSettings;

class AlertSettingsTest : public ::testing::Test {
 protected:
  void write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }

  varnel::testing::TempDir dir_;
  std::filesystem::path file_ = dir_.path() / "data" / "settings.ini";
};

TEST_F(AlertSettingsTest, WithoutTheFileOrTheSectionNothingIsSent) {
  const alerts::LoadedAlertSettings loaded = alerts::load_alert_settings(file_);
  EXPECT_EQ(loaded.settings, AlertSettings{});
  EXPECT_EQ(loaded.error, "");
  EXPECT_EQ(loaded.settings.webhook_url, "");
  EXPECT_EQ(loaded.settings.smtp_url, "");
  EXPECT_EQ(loaded.settings.low_stock, 5);
}

TEST_F(AlertSettingsTest, ASaveIsLoadedAsSavedAndKeepsEveryOtherLine) {
  std::filesystem::create_directories(file_.parent_path());
  write("; the shop's own\n[delivery]\nim_wait_ms = 200\n\n[alerts]\nwebhook_url = http://old\n[other]\nkey = 1\n");
  const AlertSettings settings{"https://oapi.example.com/robot/send?access_token=abc",
                               alerts::WebhookFormat::dingtalk,
                               "smtps://smtp.example.com:465",
                               "shop@example.com",
                               "shop@example.com",
                               "a@example.com; b@example.com",
                               0};
  ASSERT_TRUE(alerts::save_alert_settings(file_, settings));
  const alerts::LoadedAlertSettings loaded = alerts::load_alert_settings(file_);
  EXPECT_EQ(loaded.error, "");
  EXPECT_EQ(loaded.settings, settings);

  std::string text;
  ASSERT_TRUE(text::read_file_whole(file_, text));
  EXPECT_TRUE(text.starts_with("; the shop's own\n[delivery]\nim_wait_ms = 200\n")) << text;
  EXPECT_NE(text.find("[other]\nkey = 1\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("http://old"), std::string::npos) << text;
}

TEST_F(AlertSettingsTest, AWrongValueIsNamedByItsLineAndTurnsAlertsOff) {
  struct Case {
    const char* section;  // after "[alerts]" on line 1
    int line;
  };
  const Case cases[] = {
      {"webhook_url = ftp://hooks.example.com\n", 2},
      {"webhook_url = https://\n", 2},
      {"webhook_url = https://hooks.example.com/a b\n", 2},
      {"low_stock = 5\nwebhook_format = slack\n", 3},
      {"low_stock = 100001\n", 2},
      {"low_stock = -1\n", 2},
      {"low_stock = 5x\n", 2},
      {"smtp_url = http://smtp.example.com\n", 2},
      {"smtp_url = smtps://h:465\nmail_from = a@example.com\nmail_to = b@example.com, not-an-address\n", 4},
      {"smtp_url = smtps://h:465\nmail_from = a@@example.com\nmail_to = b@example.com\n", 3},
      // E-mail asked for without its addresses: the missing one's line, or the line that asked.
      {"smtp_url = smtps://h:465\nmail_from =\nmail_to = b@example.com\n", 3},
      {"smtp_url = smtps://h:465\n", 2},
      {"webhook = https://hooks.example.com\n", 2},
      {"webhook_url = https://hooks.example.com\nno equals sign\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    std::filesystem::create_directories(file_.parent_path());
    write(std::string("[alerts]\n") + c.section);
    const alerts::LoadedAlertSettings loaded = alerts::load_alert_settings(file_);
    EXPECT_EQ(loaded.error, "提醒设置 data/settings.ini 第" + std::to_string(c.line) + "行有误,改正前不发送提醒!");
    EXPECT_EQ(loaded.settings, AlertSettings{});
  }
}

TEST_F(AlertSettingsTest, RecipientsAreSeparatedByCommasOrSemicolons) {
  EXPECT_EQ(alerts::mail_recipients(" a@example.com;b@example.com , ,c@example.com; "),
            (std::vector<std::string>{"a@example.com", "b@example.com", "c@example.com"}));
}
