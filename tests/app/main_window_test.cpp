#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/delivery_controls.h"
#include "app/log_file.h"
#include "app_fixture.h"
#include "market/raw_server.h"
#include "text/encoding.h"

using namespace varnel;
using varnel::testing::ProgramTest;

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

class MainWindowTest : public ProgramTest {
 protected:
  app::MainWindow* open_main_window() {
    start_program();
    log_in("admin", "888");
    return program_->main_window();
  }
  void close_main_window() {
    QTest::mouseClick(find<QPushButton>(program_->main_window(), "关闭图形按钮"), Qt::LeftButton);
  }
};

TEST_F(MainWindowTest, FrameNavigationAndHomeLists) {
  app::MainWindow* w = open_main_window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Varnel自动发货V1.0"));
  EXPECT_EQ(w->size(), QSize(700, 521));
  auto* tabs = find<QTabWidget>(w, "导航高级选择夹");
  ASSERT_EQ(tabs->count(), 5);
  const char* buttons[] = {"首页按钮", "出售记录按钮", "卡密管理按钮", "黑名单按钮", "系统管理按钮"};
  const char* captions[] = {"首页", "出售记录", "卡密管理", "客户管理", "系统管理"};
  for (int page = 4; page >= 0; --page) {
    QTest::mouseClick(find<QPushButton>(w, buttons[page]), Qt::LeftButton);
    EXPECT_EQ(tabs->currentIndex(), page);
    EXPECT_EQ(tabs->tabText(page).toStdString(), captions[page]);
  }
  auto* queue = find<QTreeWidget>(w, "首页队列超级列表框");
  EXPECT_EQ(queue->headerItem()->text(3), QStringLiteral("买家旺旺"));
  auto* retry = find<QTreeWidget>(w, "首页失败超级列表框");
  EXPECT_EQ(retry->headerItem()->text(5), QStringLiteral("次数"));
  // A whole order number fits its column, the longest status too, and every column is in view.
  for (QTreeWidget* list : {queue, retry}) {
    SCOPED_TRACE(list->objectName().toStdString());
    const QFontMetrics metrics(list->font());
    EXPECT_GE(list->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("3190000000000014")) + 12);
    int all = 0;
    for (int c = 0; c < list->columnCount(); ++c) all += list->columnWidth(c);
    EXPECT_LE(all, list->width() - 2 * list->frameWidth() - list->verticalScrollBar()->sizeHint().width());
  }
  EXPECT_GE(retry->columnWidth(4), QFontMetrics(retry->font()).horizontalAdvance(QStringLiteral("卡密消息待发")) + 12);

  QTest::mouseClick(find<QPushButton>(w, "系统管理按钮"), Qt::LeftButton);
  find<QTabWidget>(w, "系统管理高级选择夹")->setCurrentIndex(2);
  EXPECT_EQ(find<QLabel>(w, "修改密码帐号标签")->text(), QStringLiteral("admin"));
}

// The home page says whether delivery runs, what the last detection saw, and the worst health state in red
// with its whole log line as the tool tip.
TEST_F(MainWindowTest, TheHomePageShowsTheShopsStatusAndItsWorstHealthState) {
  app::MainWindow* w = open_main_window();
  auto* status = find<QLabel>(w, "首页状态标签");
  auto* health = find<QLabel>(w, "首页提醒标签");
  EXPECT_EQ(status->text(), QStringLiteral("自动发货:未运行\n尚未检测订单"));
  EXPECT_TRUE(health->text().isEmpty());

  delivery::ShopHealth& shop = w->delivery().engine().health();
  shop.begin(delivery::HealthState::low_stock, "月卡", "店铺提醒--月卡--库存只剩2个(提醒下限5个),请及时补充卡密!");
  shop.begin(delivery::HealthState::session_lost, {}, "店铺提醒--淘宝登陆可能已失效");
  QTRY_COMPARE(health->text(), QStringLiteral("淘宝登陆可能已失效,请重新登陆"));
  EXPECT_EQ(health->toolTip(), QStringLiteral("店铺提醒--淘宝登陆可能已失效"));
  EXPECT_LE(QFontMetrics(health->font()).horizontalAdvance(health->text()), health->width());
  shop.end(delivery::HealthState::session_lost, {}, "店铺提醒--恢复");
  QTRY_COMPARE(health->text(), QStringLiteral("月卡 库存不足"));
  shop.end(delivery::HealthState::low_stock, "月卡", "店铺提醒--月卡--库存已补充到9个");
  QTRY_VERIFY(health->text().isEmpty());
  // A long item name gives way in the middle.
  const std::string long_item = "腾讯视频VIP会员年卡超级影视会员十二个月官方直充自动到账";
  shop.begin(delivery::HealthState::low_stock, long_item, "店铺提醒--" + long_item + "--库存只剩1个");
  QTRY_VERIFY(health->text().endsWith(QStringLiteral("库存不足")));
  EXPECT_TRUE(health->text().startsWith(QStringLiteral("腾讯视频")));
  EXPECT_LE(QFontMetrics(health->font()).horizontalAdvance(health->text()), health->width());
  EXPECT_NE(program_->context().log.text().find("店铺提醒--月卡--库存已补充到9个"), std::string::npos);
}

// A health state that begins goes out once through the webhook of [alerts], with the shop and the line; its
// end and a second beginning while it is open send nothing.
TEST_F(MainWindowTest, AHealthStateThatBeginsGoesOutOnceThroughTheWebhook) {
  varnel::testing::RawServer receiver([](const std::string&, int) {
    return varnel::testing::RawServer::Answer{varnel::testing::RawServer::reply("ok")};
  });
  std::filesystem::create_directories(run_dir_.path() / "data");
  std::ofstream(run_dir_.path() / "data" / "settings.ini")
      << "[alerts]\nwebhook_url = http://127.0.0.1:" << receiver.port() << "/hook\nlow_stock = 3\n";
  app::MainWindow* w = open_main_window();
  EXPECT_EQ(w->delivery().engine().low_stock_threshold(), 3);
  program_->context().market_session.account = "瓦尼尔数码专营店";
  delivery::ShopHealth& shop = w->delivery().engine().health();
  shop.begin(delivery::HealthState::session_lost, {}, "店铺提醒--淘宝登陆可能已失效");
  shop.begin(delivery::HealthState::session_lost, {}, "店铺提醒--淘宝登陆可能已失效");
  shop.end(delivery::HealthState::session_lost, {}, "店铺提醒--已卖出的宝贝页面恢复正常");
  // Alerts go out in the order posted: the next state's alert comes right after every one told before it.
  shop.begin(delivery::HealthState::im_closed, {}, "店铺提醒--旺旺窗口已关闭");
  QTRY_COMPARE(receiver.requests().size(), size_t{2});
  EXPECT_NE(receiver.requests()[1].find("\"event\": \"im_closed\""), std::string::npos);
  const std::string request = receiver.requests().front();
  EXPECT_TRUE(request.starts_with("POST /hook HTTP/1.1\r\n")) << request;
  EXPECT_NE(
      request.find("\r\n\r\n{\"event\": \"session_lost\", \"text\": \"店铺提醒--淘宝登陆可能已失效\", \"time\": \""),
      std::string::npos)
      << request;
  EXPECT_TRUE(request.ends_with("\"shop\": \"瓦尼尔数码专营店\"}")) << request;
  program_->context().market_session.account.clear();
}

// The hosted pages hear when their tab shows.
TEST_F(MainWindowTest, ThePagesAreToldWhenTheyShow) {
  app::MainWindow* w = open_main_window();
  auto* tabs = find<QTabWidget>(w, "导航高级选择夹");
  EXPECT_EQ(tabs->widget(2)->objectName(), QStringLiteral("卡密管理页"));
  EXPECT_EQ(tabs->widget(4)->objectName(), QStringLiteral("系统管理页"));
  auto* combo = find<QComboBox>(w, "卡密查看组合框");
  combo->addItem("月卡");
  combo->setCurrentIndex(1);
  QTest::mouseClick(find<QPushButton>(w, "卡密管理按钮"), Qt::LeftButton);
  EXPECT_EQ(combo->count(), 1);
  EXPECT_EQ(combo->currentText(), QStringLiteral("请选择"));

  program_->context().state.set_message_template("您好\r\n");
  QTest::mouseClick(find<QPushButton>(w, "系统管理按钮"), Qt::LeftButton);
  EXPECT_EQ(find<QPlainTextEdit>(w, "旺旺消息预览编辑框")->toPlainText(), QStringLiteral("您好\n"));
}

TEST_F(MainWindowTest, TemplatesAreReadAsGb18030UpToTheFirstZeroByte) {
  std::ofstream(run_dir_.file("data/wx.dat"), std::ios::binary)
      << text::utf8_to_gb("您好，卡密：[卡密]").value() << '\0' << "tail";
  open_main_window();
  EXPECT_EQ(program_->context().state.message_template(), "您好，卡密：[卡密]");
  EXPECT_EQ(program_->context().state.rating_text(), "");  // no pj.dat
}

TEST_F(MainWindowTest, TwoRunsOnOneDayShareTheLogFileAndAMidnightRunIsFiledUnderTheClosingDay) {
  clock_.set({2024, 3, 5, 9, 0, 0});
  open_main_window();
  program_->context().log.log("first run");
  close_main_window();
  EXPECT_TRUE(program_->main_window()->exited());
  program_.reset();

  clock_.set({2024, 3, 5, 23, 59, 59});
  open_main_window();
  program_->context().log.log("before midnight");
  clock_.set({2024, 3, 6, 0, 0, 0});
  program_->context().log.log("at midnight");
  close_main_window();

  const std::string day1 = text::gb_to_utf8(read_file(app::log_file_path(run_dir_.str(), {2024, 3, 5}))).value();
  EXPECT_EQ(day1,
            "2024年3月5日9时   ：   admin   登陆成功！\r\n"
            "2024年3月5日9时   ：   first run\r\n");
  const std::string day2 = text::gb_to_utf8(read_file(run_dir_.file("操作日志/2024年3月6日.txt"))).value();
  EXPECT_EQ(day2,
            "2024年3月5日23时59分59秒   ：   admin   登陆成功！\r\n"
            "2024年3月5日23时59分59秒   ：   before midnight\r\n"
            "2024年3月6日   ：   at midnight\r\n");
}

TEST_F(MainWindowTest, AMainDatabaseFailureClosesTheWindowAndStillSavesTheLog) {
  start_program();
  // The login window has its connection; the file goes away before the main window opens it.
  std::filesystem::rename(run_dir_.database(), run_dir_.file("data/elsewhere.mdb"));
  log_in("admin", "888");
  EXPECT_EQ(boxes_.take(), std::vector<std::string>{"数据库打开出错!"});
  ASSERT_NE(program_->main_window(), nullptr);
  EXPECT_FALSE(program_->main_window()->isVisible());
  EXPECT_TRUE(program_->main_window()->exited());
  EXPECT_TRUE(std::filesystem::exists(app::log_file_path(run_dir_.str(), {2024, 3, 5})));
}

TEST_F(MainWindowTest, TheLogBoxHoldsTheWholeRun) {
  app::MainWindow* w = open_main_window();
  for (int i = 0; i < 5000; ++i) program_->context().log.log("line " + std::to_string(i) + std::string(60, 'x'));
  auto* box = find<QPlainTextEdit>(w, "操作历史编辑框");
  EXPECT_EQ(box->blockCount(), 5001);
  EXPECT_TRUE(box->toPlainText().endsWith(QStringLiteral("line 4999") + QString(60, 'x')));
}

TEST_F(MainWindowTest, EveryLineIsOnDiskAsItIsLoggedAndACleanEndLeavesOnlyTheDaysFile) {
  clock_.set({2024, 3, 5, 9, 0, 0});
  open_main_window();
  program_->context().log.log("first line");
  // Written through to the system already: a crash from here on loses nothing.
  EXPECT_EQ(*text::gb_to_utf8(read_file(app::running_log_path(run_dir_.str()))),
            "2024年3月5日9时   ：   admin   登陆成功！\r\n"
            "2024年3月5日9时   ：   first line\r\n");
  close_main_window();
  EXPECT_FALSE(std::filesystem::exists(app::running_log_path(run_dir_.str())));
  EXPECT_EQ(*text::gb_to_utf8(read_file(app::log_file_path(run_dir_.str(), {2024, 3, 5}))),
            "2024年3月5日9时   ：   admin   登陆成功！\r\n"
            "2024年3月5日9时   ：   first line\r\n");
}

TEST_F(MainWindowTest, ARunThatEndedInACrashIsFiledUnderItsLastLinesDayAndTold) {
  const std::string crashed_run =
      "2024年3月3日23时   ：   admin   登陆成功！\r\n"
      "2024年3月4日1时   ：   发货中\r\n"
      "2024年3月4日1时5分   ：   cut sh";  // the line being written when the run ended
  std::filesystem::create_directories(run_dir_.file("操作日志"));
  std::ofstream(app::running_log_path(run_dir_.str()), std::ios::binary) << *text::utf8_to_gb(crashed_run);
  std::ofstream(app::log_file_path(run_dir_.str(), {2024, 3, 4}), std::ios::binary)
      << *text::utf8_to_gb("2024年3月4日0时   ：   an earlier run\r\n");

  clock_.set({2024, 3, 5, 9, 0, 0});
  open_main_window();
  EXPECT_EQ(*text::gb_to_utf8(read_file(app::log_file_path(run_dir_.str(), {2024, 3, 4}))),
            "2024年3月4日0时   ：   an earlier run\r\n" + crashed_run + "\r\n");
  EXPECT_EQ(*text::gb_to_utf8(read_file(app::running_log_path(run_dir_.str()))),
            std::string("2024年3月5日9时   ：   ") + app::kPreviousRunUnfinished +
                "\r\n"
                "2024年3月5日9时   ：   admin   登陆成功！\r\n");
  close_main_window();
  EXPECT_FALSE(std::filesystem::exists(app::running_log_path(run_dir_.str())));
  EXPECT_NE(
      text::gb_to_utf8(read_file(app::log_file_path(run_dir_.str(), {2024, 3, 5})))->find(app::kPreviousRunUnfinished),
      std::string::npos);
}
