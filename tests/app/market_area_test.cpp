// The main window's marketplace login and logout against a local marketplace that answers the login at
// once and holds the logout until the test lets it go.

#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "app/sandbox_mode.h"
#include "app_fixture.h"
#include "market/raw_server.h"
#include "modal_window.h"

using namespace varnel;
using varnel::testing::RawServer;

namespace {

constexpr const char* kLoggedInPage = "<a>\xCE\xD2\xCA\xC7\xC2\xF2\xBC\xD2</a>";  // 我是买家 in GBK

class MarketAreaTest : public varnel::testing::ProgramTest {
 protected:
  MarketAreaTest()
      : server_([this](const std::string& request, int) {
          if (request.starts_with("GET /member/logout.jhtml")) released_.wait_for(std::chrono::seconds(60));
          if (request.starts_with("POST /member/login.jhtml"))
            return RawServer::Answer{RawServer::reply(kLoggedInPage)};
          return RawServer::Answer{RawServer::reply("")};
        }) {}
  void TearDown() override {
    release_logout();
    program_.reset();
  }

  std::string endpoints_file() const {
    const std::string host = "127.0.0.1:" + std::to_string(server_.port());
    return "[marketplace]\nscheme = http\nlogin_host = " + host + "\ntrade_host = " + host +
           "\nlogistics_host = " + host + "\n";
  }
  void open_main_window(const std::string& endpoints) {
    std::ofstream(run_dir_.file("data/endpoints.ini"), std::ios::binary) << endpoints;
    ASSERT_TRUE(im_.start(error_)) << error_;
    program_ = std::make_unique<app::Program>(run_dir_.str(), clock_.clock(), Timing{}, *im_.desktop(), boxes_);
    program_->show_login();
    log_in("admin", "888");
    w_ = program_->main_window();
    ASSERT_NE(w_, nullptr);
  }
  QPushButton* button(const char* name) { return find<QPushButton>(w_, name); }
  bool logout_requested() const {
    for (const std::string& r : server_.requests()) {
      if (r.starts_with("GET /member/logout.jhtml")) return true;
    }
    return false;
  }
  void release_logout() {
    if (!released_once_.exchange(true)) release_.set_value();
  }

  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
  std::atomic<bool> released_once_{false};
  RawServer server_;
  std::string error_;
  app::SandboxMode im_{run_dir_.path(), app::SimulatedMarket::none, true};
  app::MainWindow* w_ = nullptr;
};

TEST_F(MarketAreaTest, StartDoesNothingWhileTheLogoutIsUnderWay) {
  open_main_window(endpoints_file());
  varnel::testing::when_modal_window([this](QWidget* window) {
    find<QLineEdit>(window, "登淘_帐号编辑框")->setText("seller");
    find<QLineEdit>(window, "登淘_密码编辑框")->setText("pw");
    QTest::mouseClick(find<QPushButton>(window, "登_登陆按钮"), Qt::LeftButton);
  });
  QTest::mouseClick(button("登陆淘宝按钮"), Qt::LeftButton);
  ASSERT_TRUE(program_->context().market_session.logged_in());
  QTest::mouseClick(button("初始化旺旺按钮"), Qt::LeftButton);
  boxes_.take();

  struct Meanwhile {
    bool running = true, logged_in = true, start_enabled = true, im_init_enabled = true, logout_enabled = true;
  } meanwhile;
  QTimer::singleShot(0, [&] {
    for (int i = 0; i < 3000 && !logout_requested(); ++i) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QTest::mouseClick(button("开始超级按钮"), Qt::LeftButton);
    meanwhile = {program_->context().state.running, program_->context().market_session.logged_in(),
                 button("开始超级按钮")->isEnabled(), button("初始化旺旺按钮")->isEnabled(),
                 button("登陆淘宝注消按钮")->isEnabled()};
    release_logout();
  });
  QTest::mouseClick(button("登陆淘宝注消按钮"), Qt::LeftButton);
  QTRY_VERIFY(button("登陆淘宝按钮")->isVisible());

  EXPECT_TRUE(logout_requested());
  EXPECT_FALSE(meanwhile.running);
  EXPECT_FALSE(meanwhile.logged_in);
  EXPECT_FALSE(meanwhile.start_enabled);
  EXPECT_FALSE(meanwhile.im_init_enabled);
  EXPECT_FALSE(meanwhile.logout_enabled);
  EXPECT_FALSE(program_->context().state.running);
  EXPECT_EQ(button("开始超级按钮")->text(), QStringLiteral("开  始 "));
  for (const char* name : {"开始超级按钮", "初始化旺旺按钮", "登陆淘宝按钮"})
    EXPECT_TRUE(button(name)->isEnabled()) << name;
  EXPECT_NE(program_->context().log.text().find("成功注消淘宝登陆!"), std::string::npos);
  EXPECT_TRUE(boxes_.take().empty());
}

// A mistyped set-up must not send the account to the built-in hosts: the login is refused with the
// line that is wrong, and no request goes anywhere.
TEST_F(MarketAreaTest, AMistypedEndpointsFileRefusesTheLogin) {
  open_main_window(endpoints_file() + "trade_host = 127.0.0.1 " + std::to_string(server_.port()) + "\n");
  const std::string error = "市场地址配置 data/endpoints.ini 第6行有误,请改正后重新启动!";
  EXPECT_NE(program_->context().log.text().find(error), std::string::npos);

  bool window_opened = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* window = QApplication::activeModalWidget();
    if (!window) return;
    poll.stop();
    window_opened = true;
    find<QLineEdit>(window, "登淘_帐号编辑框")->setText("seller");
    find<QLineEdit>(window, "登淘_密码编辑框")->setText("pw");
    QTest::mouseClick(find<QPushButton>(window, "登_登陆按钮"), Qt::LeftButton);
    QTRY_VERIFY(find<QPushButton>(window, "登_取消按钮")->isEnabled());
    QTest::mouseClick(find<QPushButton>(window, "登_取消按钮"), Qt::LeftButton);
  });
  poll.start(10);
  QTest::mouseClick(button("登陆淘宝按钮"), Qt::LeftButton);

  EXPECT_EQ(boxes_.take(), std::vector<std::string>{error});
  EXPECT_FALSE(window_opened);
  EXPECT_FALSE(program_->context().market_session.logged_in());
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
