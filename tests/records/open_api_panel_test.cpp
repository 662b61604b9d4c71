#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <filesystem>
#include <fstream>
#include <string>

#include "delivery/channel_choice.h"
#include "delivery/delivery_settings.h"
#include "market/endpoints.h"
#include "page_fixture.h"
#include "records/open_api_setup.h"
#include "records/pages/open_api_panel.h"
#include "store/db_settings.h"
#include "store/user_key_dir.h"
#include "text/ini_file.h"

using namespace varnel;

class OpenApiPanelTest : public varnel::testing::PageTest<records::OpenApiPanel> {
 protected:
  void SetUp() override {
    std::ofstream(settings_) << "[delivery]\nim_wait_ms = 200\n";
    page_ = std::make_unique<records::OpenApiPanel>(context);
    page_->show();
  }
  static std::string text_of(const std::filesystem::path& file) {
    std::string text;
    if (!text::read_file_whole(file, text)) return "(no file)";
    return text;
  }
  std::optional<delivery::OpenApiSecrets> stored() { return delivery::read_open_api_secrets(db); }

  std::filesystem::path settings_ = delivery::settings_file(run_dir.path());
  std::filesystem::path endpoints_ = market::endpoints_file(run_dir.path());
};

TEST_F(OpenApiPanelTest, SavingChoosesTheChannelAndKeepsTheSecretsOnlyInTheDatabase) {
  find<QComboBox>("开放平台渠道框")->setCurrentIndex(1);
  type("开放平台AppKey框", "23000001");
  type("开放平台AppSecret框", "秘密secret");
  type("开放平台授权码框", "6100-session");
  EXPECT_EQ(find<QSpinBox>("开放平台最长拉取间隔框")->value(), delivery::kDefaultPullMaxSeconds);
  find<QSpinBox>("开放平台最长拉取间隔框")->setValue(2);
  press("开放平台保存按钮");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{"保存成功!"});
  EXPECT_EQ(log, std::vector<std::string>{"开放平台--已保存:App Key 23000001,发货渠道:开放平台,最长拉取间隔2秒"});
  EXPECT_EQ(delivery::load_channel_kind(settings_).kind, delivery::ChannelKind::open_api);
  EXPECT_EQ(delivery::load_channel_kind(settings_).pull_max_seconds, 2);
  EXPECT_TRUE(text_of(settings_).starts_with("[delivery]\nim_wait_ms = 200\n"));
  EXPECT_EQ(market::load_endpoints(endpoints_, {}).endpoints.open_api_app_key, "23000001");
  for (const auto& file : {settings_, endpoints_}) {
    EXPECT_EQ(text_of(file).find("secret"), std::string::npos);
    EXPECT_EQ(text_of(file).find("session"), std::string::npos);
  }
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->app_secret, "秘密secret");
  // Never shown again; left empty, the stored ones stay.
  auto* secret = find<QLineEdit>("开放平台AppSecret框");
  EXPECT_EQ(secret->text(), QString());
  EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
  EXPECT_EQ(secret->placeholderText(), QStringLiteral("已保存,留空则不变"));
  find<QComboBox>("开放平台渠道框")->setCurrentIndex(0);
  press("开放平台保存按钮");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{"保存成功!"});
  EXPECT_EQ(delivery::load_channel_kind(settings_).kind, delivery::ChannelKind::web);
  EXPECT_EQ(stored()->session, "6100-session");
}

// A database (or a restored backup) brought from another computer or user: its card keys stay, its secrets are
// asked for again.
TEST_F(OpenApiPanelTest, SecretsSealedForAnotherUserAreAskedForAgain) {
  {
    varnel::testing::UserKeyDir first_computer;
    ASSERT_TRUE(store::write_secret(db, delivery::kOpenApiSecretSetting, "s-old"));
    ASSERT_TRUE(store::write_secret(db, delivery::kOpenApiSessionSetting, "t-old"));
  }
  varnel::testing::UserKeyDir this_computer;
  page_->load();
  EXPECT_EQ(find<QLabel>("开放平台提示标签")->text().toStdString(), records::kOpenApiSecretsFromElsewhere);
  EXPECT_EQ(find<QLineEdit>("开放平台AppSecret框")->placeholderText(), QString());
  EXPECT_FALSE(stored());
  type("开放平台AppKey框", "23000001");
  type("开放平台AppSecret框", "s-new");
  type("开放平台授权码框", "t-new");
  press("开放平台保存按钮");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{"保存成功!"});
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->session, "t-new");
  EXPECT_EQ(find<QLabel>("开放平台提示标签")->text(), QString());
}

TEST_F(OpenApiPanelTest, AWrongAppKeyChangesNothingAndABrokenFileShows) {
  type("开放平台AppKey框", "app-23");
  type("开放平台AppSecret框", "s");
  type("开放平台授权码框", "t");
  find<QComboBox>("开放平台渠道框")->setCurrentIndex(1);
  press("开放平台保存按钮");
  EXPECT_EQ(dialogs.take(), std::vector<std::string>{"App Key 应为数字,请核对后重新输入!"});
  EXPECT_EQ(text_of(settings_), "[delivery]\nim_wait_ms = 200\n");
  EXPECT_FALSE(std::filesystem::exists(endpoints_));
  EXPECT_FALSE(stored());

  std::ofstream(settings_) << "[marketplace]\nchannel = api\n";
  page_->load();
  EXPECT_EQ(find<QLabel>("开放平台提示标签")->text().toStdString(),
            "发货渠道 data/settings.ini 第2行有误,请改正后再开始自动发货!");
}
