#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "alerts/alert_dispatcher.h"
#include "delivery/delivery_settings.h"
#include "market/raw_server.h"
#include "page_fixture.h"
#include "records/pages/alert_settings_panel.h"
#include "store/db_settings.h"
#include "text/ini_file.h"

using namespace varnel;
using namespace std::chrono_literals;

class AlertSettingsPanelTest : public varnel::testing::PageTest<records::AlertSettingsPanel> {
 protected:
  void SetUp() override {
    context.alerts.dispatcher = [this] { return &dispatcher_; };
    page_ = std::make_unique<records::AlertSettingsPanel>(context);
    page_->show();
  }
  void fill_valid() {
    type("提醒设置网址编辑框", receiver_.address("/hook"));
    find<QComboBox>("提醒设置格式选择框")->setCurrentIndex(2);
    // Nothing listens there: the test shows how a failed channel is reported.
    type("提醒设置邮件服务器编辑框", "smtps://127.0.0.1:" + std::to_string(varnel::testing::refused_port()));
    type("提醒设置邮件用户编辑框", "shop@example.com");
    type("提醒设置发件人编辑框", "shop@example.com");
    type("提醒设置收件人编辑框", "a@example.com; b@example.com");
    find<QSpinBox>("提醒设置库存阈值框")->setValue(3);
  }
  std::string settings_text() const {
    std::string text;
    EXPECT_TRUE(text::read_file_whole(file_, text));
    return text;
  }
  std::optional<std::string> stored_password() { return store::read_setting(db, alerts::kSmtpPasswordSetting); }

  varnel::testing::RawServer receiver_{[](const std::string&, int) {
    return varnel::testing::RawServer::Answer{varnel::testing::RawServer::reply("ok")};
  }};
  alerts::AlertDispatcher dispatcher_{{}, "", [](const std::string&) {}, {{10ms, 10ms}, {5000ms, 15000ms}}};
  std::filesystem::path file_ = delivery::settings_file(run_dir.path());
};

TEST_F(AlertSettingsPanelTest, SavingWritesTheFileKeepsThePasswordInTheDatabaseAndIsUsedByTheTest) {
  std::ofstream(file_) << "[delivery]\nim_wait_ms = 200\n";
  page_->load();
  fill_valid();
  type("提醒设置邮件密码编辑框", "秘密pw");
  press("提醒设置保存按钮");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{"保存成功!"});
  EXPECT_EQ(log, std::vector<std::string>{"提醒设置--已保存"});
  const alerts::AlertSettings saved = alerts::load_alert_settings(file_).settings;
  EXPECT_EQ(saved.webhook_url, receiver_.address("/hook"));
  EXPECT_EQ(saved.webhook_format, alerts::WebhookFormat::feishu);
  EXPECT_EQ(saved.mail_to, "a@example.com; b@example.com");
  EXPECT_EQ(saved.low_stock, 3);
  EXPECT_TRUE(settings_text().starts_with("[delivery]\nim_wait_ms = 200\n")) << settings_text();
  EXPECT_EQ(settings_text().find("秘密pw"), std::string::npos) << settings_text();
  EXPECT_EQ(stored_password(), "秘密pw");
  auto* password = find<QLineEdit>("提醒设置邮件密码编辑框");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(password->text(), QString());
  EXPECT_EQ(password->placeholderText(), QStringLiteral("已保存"));

  // Left empty, the stored password stays.
  press("提醒设置保存按钮");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{"保存成功!"});
  EXPECT_EQ(stored_password(), "秘密pw");

  // The test goes out with what was saved, and the window stays usable meanwhile.
  auto* result = find<QLabel>("提醒设置测试结果标签");
  press("提醒设置测试按钮");
  ASSERT_TRUE(QTest::qWaitFor([&] { return find<QPushButton>("提醒设置测试按钮")->isEnabled(); }, 30000));
  EXPECT_EQ(result->text().toStdString(), "webhook: 发送成功\n邮件: 发送失败,无法连接");
  ASSERT_EQ(receiver_.requests().size(), 1u);
  EXPECT_NE(receiver_.requests()[0].find(R"x({"msg_type":"text","content":{"text":"【Varnel】这是一条测试提醒 ()x"),
            std::string::npos)
      << receiver_.requests()[0];

  // A file broken by hand: what is wrong shows.
  std::ofstream(file_) << "[alerts]\nlow_stock = many\n";
  page_->load();
  EXPECT_EQ(find<QLabel>("提醒设置提示标签")->text().toStdString(),
            "提醒设置 data/settings.ini 第2行有误,改正前不发送提醒!");
}

TEST_F(AlertSettingsPanelTest, InvalidInputIsRefusedAndNothingIsSaved) {
  std::ofstream(file_) << "[delivery]\nim_wait_ms = 200\n";
  ASSERT_TRUE(store::write_setting(db, alerts::kSmtpPasswordSetting, "旧密码"));
  struct Case {
    const char* box;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"提醒设置网址编辑框", "hooks.example.com/x", "webhook地址不正确,须以http://或https://开头"},
      {"提醒设置网址编辑框", "ftp://hooks.example.com/x", "webhook地址不正确,须以http://或https://开头"},
      {"提醒设置邮件服务器编辑框", "http://smtp.example.com", "邮件服务器不正确,须为smtps://主机:465或smtp://主机:587"},
      {"提醒设置发件人编辑框", "shop.example.com", "发件人地址不正确:shop.example.com"},
      {"提醒设置收件人编辑框", "a@example.com; b at example.com", "收件人地址不正确:b at example.com"},
      {"提醒设置收件人编辑框", " ; ", "请填写收件人地址"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    fill_valid();
    type("提醒设置邮件密码编辑框", "新密码");
    type(c.box, c.value);
    press("提醒设置保存按钮");
    EXPECT_EQ(dialogs.take(), std::vector<std::string>{c.message});
    EXPECT_EQ(settings_text(), "[delivery]\nim_wait_ms = 200\n");
    EXPECT_EQ(stored_password(), "旧密码");
  }
  EXPECT_EQ(log, std::vector<std::string>{});
}
