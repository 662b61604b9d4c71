#include <QLabel>
#include <QTreeWidget>

#include <fstream>

#include "app/delivery_controls.h"
#include "app/main_window.h"
#include "app/sandbox_mode.h"
#include "app_fixture.h"

using namespace varnel;

// The main window against the simulated IM client; the marketplace endpoints point at a closed local port,
// so a pass that starts never leaves the machine.
class DeliveryControlsTest : public varnel::testing::ProgramTest {
 protected:
  void SetUp() override {
    std::ofstream(run_dir_.file("data/endpoints.ini"))
        << "[marketplace]\nscheme = http\nlogin_host = 127.0.0.1:1\ntrade_host = 127.0.0.1:1\nlogistics_host = "
           "127.0.0.1:1\n";
    ASSERT_TRUE(im_.start(error_)) << error_;
    program_ = std::make_unique<app::Program>(run_dir_.str(), clock_.clock(), Timing{}, *im_.desktop(), boxes_);
    program_->show_login();
    log_in("admin", "888");
    w_ = program_->main_window();
    ASSERT_NE(w_, nullptr);
    start_ = find<QPushButton>(w_, "开始超级按钮");
    label_ = find<QLabel>(w_, "开始提示标签");
  }
  void press_start() { QTest::mouseClick(start_, Qt::LeftButton); }

  std::string error_;
  app::SandboxMode im_{run_dir_.path(), app::SimulatedMarket::none, true};
  app::MainWindow* w_ = nullptr;
  QPushButton* start_ = nullptr;
  QLabel* label_ = nullptr;
};

TEST_F(DeliveryControlsTest, StartNeedsTheMarketplaceLoginAndTheImClient) {
  press_start();
  EXPECT_EQ(boxes_.take(), std::vector<std::string>{"请登陆淘宝!"});
  EXPECT_FALSE(start_->isChecked());
  EXPECT_EQ(start_->text(), QStringLiteral("开  始 "));
  EXPECT_NE(program_->context().log.text().find("开始自动发货--请登陆淘宝!"), std::string::npos);

  program_->context().market_session.account = "瓦尼尔数码专营店";
  press_start();
  EXPECT_EQ(boxes_.take(), std::vector<std::string>{"请初始化旺旺!"});
  EXPECT_FALSE(start_->isChecked());
  EXPECT_FALSE(label_->isVisible());
  EXPECT_NE(program_->context().log.text().find("开始自动发货--请初始化旺旺!"), std::string::npos);
}

TEST_F(DeliveryControlsTest, TheLabelShowsExactlyWhileDeliveryRuns) {
  program_->context().market_session.account = "瓦尼尔数码专营店";
  QTest::mouseClick(find<QPushButton>(w_, "初始化旺旺按钮"), Qt::LeftButton);
  boxes_.take();
  press_start();
  EXPECT_TRUE(boxes_.take().empty());
  EXPECT_TRUE(start_->isChecked());
  EXPECT_EQ(start_->text(), QStringLiteral("暂  停 "));
  EXPECT_TRUE(label_->isVisible());
  EXPECT_EQ(label_->text(), QStringLiteral("1分钟刷新检测一次！"));
  EXPECT_TRUE(program_->context().state.running);

  press_start();
  EXPECT_FALSE(start_->isChecked());
  EXPECT_EQ(start_->text(), QStringLiteral("开  始 "));
  EXPECT_FALSE(label_->isVisible());
  EXPECT_FALSE(program_->context().state.running);
  EXPECT_FALSE(program_->context().state.detection_enabled);
}

TEST_F(DeliveryControlsTest, TheCloseButtonIsRefusedWhileLoggedInToTheMarketplace) {
  program_->context().market_session.account = "瓦尼尔数码专营店";
  QTest::mouseClick(find<QPushButton>(w_, "关闭图形按钮"), Qt::LeftButton);
  EXPECT_EQ(boxes_.take(), std::vector<std::string>{"为了你的数据安全,请注销淘宝后再退出!"});
  EXPECT_TRUE(w_->isVisible());
  EXPECT_FALSE(w_->exited());
  program_->context().market_session.account.clear();
  QTest::mouseClick(find<QPushButton>(w_, "关闭图形按钮"), Qt::LeftButton);
  EXPECT_TRUE(w_->exited());
}

// A message template that cannot be decoded is reported at start and blocks delivery until one is saved.
class UndecodableTemplateTest : public DeliveryControlsTest {
 protected:
  void SetUp() override {
    std::ofstream(run_dir_.file("data/wx.dat"), std::ios::binary) << "\xFF\xFE damaged";
    DeliveryControlsTest::SetUp();
  }
};

TEST_F(UndecodableTemplateTest, DeliveryStartsOnlyOnceATemplateIsSaved) {
  const std::string unreadable = "旺旺消息模板无法识别,请在系统管理中重新保存!";
  EXPECT_NE(program_->context().log.text().find("   ：   " + unreadable), std::string::npos);
  program_->context().market_session.account = "瓦尼尔数码专营店";
  QTest::mouseClick(find<QPushButton>(w_, "初始化旺旺按钮"), Qt::LeftButton);
  boxes_.take();
  press_start();
  EXPECT_EQ(boxes_.take(), std::vector<std::string>{unreadable});
  EXPECT_FALSE(start_->isChecked());
  EXPECT_FALSE(program_->context().state.running);
  EXPECT_NE(program_->context().log.text().find("开始自动发货--" + unreadable), std::string::npos);

  QTest::mouseClick(find<QPushButton>(w_, "系统管理按钮"), Qt::LeftButton);
  QTest::mouseClick(find<QPushButton>(w_, "旺旺消息保存按钮"), Qt::LeftButton);
  EXPECT_EQ(boxes_.take(), std::vector<std::string>{"保存成功！"});
  press_start();
  EXPECT_TRUE(boxes_.take().empty());
  EXPECT_TRUE(start_->isChecked());
  EXPECT_TRUE(program_->context().state.running);
  press_start();
}

// A delivery settings file broken by hand is reported at start and blocks delivery until it is mended; saving
// the page's settings mends it.
class BrokenSettingsTest : public DeliveryControlsTest {
 protected:
  void SetUp() override {
    std::ofstream(run_dir_.file("data/settings.ini")) << "[delivery]\ndelivery_seconds = 99\n";
    DeliveryControlsTest::SetUp();
  }
};

TEST_F(BrokenSettingsTest, DeliveryStartsOnlyOnceTheFileIsMended) {
  const std::string broken = "发货设置 data/settings.ini 第2行有误,请改正后再开始自动发货!";
  EXPECT_NE(program_->context().log.text().find("   ：   " + broken), std::string::npos);
  program_->context().market_session.account = "瓦尼尔数码专营店";
  QTest::mouseClick(find<QPushButton>(w_, "初始化旺旺按钮"), Qt::LeftButton);
  boxes_.take();
  press_start();
  EXPECT_EQ(boxes_.take(), std::vector<std::string>{broken});
  EXPECT_FALSE(start_->isChecked());
  EXPECT_FALSE(program_->context().state.running);
  EXPECT_NE(program_->context().log.text().find("开始自动发货--" + broken), std::string::npos);

  QTest::mouseClick(find<QPushButton>(w_, "系统管理按钮"), Qt::LeftButton);
  QTest::mouseClick(find<QPushButton>(w_, "发货设置保存按钮"), Qt::LeftButton);
  EXPECT_EQ(boxes_.take(), std::vector<std::string>{"保存成功!"});
  press_start();
  EXPECT_TRUE(boxes_.take().empty());
  EXPECT_TRUE(start_->isChecked());
  EXPECT_EQ(program_->context().state.delivery_settings(), delivery::DeliverySettings{});
  press_start();
}

// A double click as the platform delivers it: press, release, press, the double click, release.
void double_click(QWidget* button) {
  const QPoint at = button->rect().center();
  QTest::mousePress(button, Qt::LeftButton, {}, at);
  QTest::mouseRelease(button, Qt::LeftButton, {}, at);
  QTest::mousePress(button, Qt::LeftButton, {}, at);
  QMouseEvent twice(QEvent::MouseButtonDblClick, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(button, &twice);
  QTest::mouseRelease(button, Qt::LeftButton, {}, at);
}

TEST_F(DeliveryControlsTest, ADoubleClickActsOnce) {
  program_->context().market_session.account = "瓦尼尔数码专营店";
  auto count = [this](const std::string& text) {
    const std::string log = program_->context().log.text();
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  double_click(find<QPushButton>(w_, "初始化旺旺按钮"));
  boxes_.take();
  EXPECT_EQ(count("旺旺初始化--成功!"), 1u);
  EXPECT_TRUE(find<QPushButton>(w_, "初始化旺旺按钮")->isEnabled());

  double_click(start_);
  EXPECT_TRUE(boxes_.take().empty());
  EXPECT_TRUE(start_->isChecked());
  EXPECT_TRUE(program_->context().state.running);
  press_start();
  EXPECT_FALSE(program_->context().state.running);
}

TEST_F(DeliveryControlsTest, LoggingOutWhileDeliveryRunsAsksFirst) {
  program_->context().market_session.account = "瓦尼尔数码专营店";
  find<QPushButton>(w_, "登陆淘宝注消按钮")->show();  // as a login shows it
  QTest::mouseClick(find<QPushButton>(w_, "初始化旺旺按钮"), Qt::LeftButton);
  boxes_.take();
  press_start();
  ASSERT_TRUE(program_->context().state.running);
  boxes_.answers = {false};
  QTest::mouseClick(find<QPushButton>(w_, "登陆淘宝注消按钮"), Qt::LeftButton);
  EXPECT_EQ(boxes_.take(), std::vector<std::string>{app::kLogoutWhileDeliveringQuestion});
  EXPECT_TRUE(program_->context().state.running);
  EXPECT_TRUE(program_->context().market_session.logged_in());
  boxes_.answers = {true};
  QTest::mouseClick(find<QPushButton>(w_, "登陆淘宝注消按钮"), Qt::LeftButton);
  EXPECT_EQ(boxes_.take(), std::vector<std::string>{app::kLogoutWhileDeliveringQuestion});
  EXPECT_FALSE(program_->context().state.running);
  EXPECT_FALSE(program_->context().market_session.logged_in());
}
