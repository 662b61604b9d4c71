#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <memory>

#include "answering_dialogs.h"
#include "app/button_calibration.h"
#include "app/im_guide_window.h"
#include "app/im_init_controller.h"
#include "im/bmp_writer.h"
#include "im/button_picture.h"
#include "sandbox/im/sim_im_client.h"
#include "temp_dir.h"

using namespace varnel;
using namespace varnel::sandbox;

namespace {

// Boxes join the other things the operator sees, in order.
class SeenDialogs : public varnel::testing::AnsweringDialogs {
 public:
  explicit SeenDialogs(std::vector<std::string>& seen) : seen_(seen) {}
  void report(QWidget*, const std::string& text, const std::string& caption, ui::BoxIcon) override {
    seen_.push_back("box " + caption + " " + text);
  }
  bool ask(QWidget* parent, const std::string& text, const std::string& caption) override {
    seen_.push_back("ask");
    return AnsweringDialogs::ask(parent, text, caption);
  }

 private:
  std::vector<std::string>& seen_;
};

// A window with the two controls the controller is given, against the simulated desktop. Boxes, the guide
// window and log lines are recorded in the order the operator would see them.
class ImInitControllerTest : public ::testing::Test {
 protected:
  ImInitControllerTest() {
    auto* layout = new QVBoxLayout(&window_);
    button_ = new QPushButton("初始化旺旺", &window_);
    button_->setObjectName("初始化旺旺按钮");
    label_ = new QLabel(&window_);
    label_->setObjectName("主_信息标签");
    layout->addWidget(button_);
    layout->addWidget(label_);
    controller_ = new app::ImInitController(
        button_, label_, desktop_, [this] { return market_user_; },
        [this](const std::string& line) {
          seen_.push_back("log " + line + " | label " + label_->text().toStdString());
        },
        dialogs_, dir_.str(), &window_);
    // The windows each run announces, as the program hands them to the delivery engine.
    QObject::connect(controller_, &app::ImInitController::windows_found,
                     [this](const im::ImWindows& windows) { im_ = windows; });
    window_.show();
  }

  // Closes the guide window once it shows, as the operator would, noting what it shows.
  void close_guide_when_shown() {
    QTimer::singleShot(0, [this] {
      auto* guide = qobject_cast<app::ImGuideWindow*>(QApplication::activeModalWidget());
      if (!guide) return close_guide_when_shown();
      auto* ok = guide->findChild<QPushButton*>("旺旺位置按钮");
      seen_.push_back("guide " + std::to_string(guide->width()) + "x" + std::to_string(guide->height()) + " at " +
                      std::to_string(guide->x()) + "," + std::to_string(guide->y()) + " " +
                      (ok ? ok->text().toStdString() : "no button"));
      if (ok) ok->click();
    });
  }

  // In the guide window, F8 with the pointer at the chat window's button, then the guide is closed.
  void calibrate_in_guide(const ChatWindowHandles& chat) {
    QTimer::singleShot(0, [this, chat] {
      auto* guide = qobject_cast<app::ImGuideWindow*>(QApplication::activeModalWidget());
      if (!guide) return calibrate_in_guide(chat);
      const Rect toolbar = *desktop_.screen_rect(chat.toolbar);
      desktop_.set_cursor_pos({toolbar.left + 100 + 36, toolbar.top + 5 + 8});
      press_f8(guide);
      seen_.push_back("guide closed");
      guide->findChild<QPushButton*>("旺旺位置按钮")->click();
    });
  }
  // Where the keyboard focus is: a key the focused control leaves alone goes on to the window.
  static void press_f8(QWidget* window) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    QApplication::sendEvent(window->focusWidget() ? window->focusWidget() : window, &press);
  }
  std::string picture_file() const { return im::button_picture_path(dir_.str()); }

  varnel::testing::TempDir dir_;
  SimDesktop desktop_;
  SimImClient client_{desktop_, dir_.path()};
  QWidget window_;
  QPushButton* button_ = nullptr;
  QLabel* label_ = nullptr;
  app::ImInitController* controller_ = nullptr;
  im::ImWindows im_;
  std::string market_user_ = "seller";
  std::vector<std::string> seen_;
  SeenDialogs dialogs_{seen_};
};

TEST_F(ImInitControllerTest, SuccessSetsTheLabelThenLogs) {
  const ChatWindowHandles chat = client_.open_chat_window();
  button_->click();
  EXPECT_EQ(seen_, (std::vector<std::string>{"log 旺旺初始化--成功! | label 旺旺初始化-成功"}));
  EXPECT_EQ(label_->text().toStdString(), "旺旺初始化-成功");
  EXPECT_EQ(im_.chat_input, chat.input);
  EXPECT_EQ(im_.send_to_user_point, client_.send_to_user_anchor(chat.chat));
}

TEST_F(ImInitControllerTest, FailureShowsTheBoxAndTheGuideThenLogsThenSetsTheLabel) {
  label_->setText("旺旺初始化-成功");
  close_guide_when_shown();
  button_->click();
  EXPECT_EQ(seen_, (std::vector<std::string>{"box 信息： 旺旺初始化失败,请重新初始化!", "guide 540x358 at 50,50 确  定",
                                             "log 旺旺初始化--失败! | label 旺旺初始化-成功"}));
  EXPECT_EQ(label_->text().toStdString(), "旺旺初始化-失败");
  EXPECT_EQ(im_.chat_input, 0);
}

// The guide blocks only the main window: the operator follows it by starting or arranging the IM client,
// which in the sandbox is a window of this program.
TEST_F(ImInitControllerTest, WhileTheGuideIsOpenOtherWindowsStillTakeClicks) {
  QPushButton other("启动模拟旺旺");
  other.setAttribute(Qt::WA_QuitOnClose, false);
  other.show();
  bool clicked_during_guide = false;
  QObject::connect(&other, &QPushButton::clicked,
                   [&] { clicked_during_guide = QApplication::activeModalWidget() != nullptr; });
  QTimer::singleShot(0, [&] {
    // Through the window system, which holds back input from windows a modal window blocks.
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, other.rect().center());
    QTimer::singleShot(0, [] {
      if (auto* guide = qobject_cast<app::ImGuideWindow*>(QApplication::activeModalWidget())) guide->close();
    });
  });
  button_->click();
  EXPECT_TRUE(clicked_during_guide);
}

// Half-found windows (the button covered: input and toolbar found, the point (-1, -1)) never reach delivery,
// which keeps what the last successful run found.
TEST_F(ImInitControllerTest, AFailedRunHandsNothingToDelivery) {
  const ChatWindowHandles chat = client_.open_chat_window();
  int handed = 0;
  QObject::connect(controller_, &app::ImInitController::windows_found, [&](const im::ImWindows&) { ++handed; });
  client_.cover_toolbar(chat.chat, true);
  close_guide_when_shown();
  button_->click();
  EXPECT_EQ(handed, 0);
  EXPECT_EQ(im_, im::ImWindows{});

  client_.cover_toolbar(chat.chat, false);
  button_->click();
  ASSERT_EQ(handed, 1);
  const im::ImWindows found = im_;
  EXPECT_TRUE(found.known());
  EXPECT_EQ(found.chat, chat.chat);

  client_.cover_toolbar(chat.chat, true);
  close_guide_when_shown();
  button_->click();
  EXPECT_EQ(handed, 1);
  EXPECT_EQ(im_, found);
}

TEST_F(ImInitControllerTest, NotLoggedInAsksToLogInAndChangesNothing) {
  client_.open_chat_window();
  market_user_.clear();
  label_->setText("before");
  im_ = {1, 2, 3, {4, 5}};
  button_->click();
  EXPECT_EQ(seen_, (std::vector<std::string>{"box 信息： 请登陆淘宝和旺旺!", "log 初始化旺旺--失败! | label before"}));
  EXPECT_EQ(label_->text().toStdString(), "before");
  EXPECT_EQ(im_, (im::ImWindows{1, 2, 3, {4, 5}}));
}

const ChatWindowLayout kOtherLook{{240, 160}, {100, 5}, "", ButtonLook::other_theme};
const std::string kFailedBox = "box 信息： 旺旺初始化失败,请重新初始化!";

TEST_F(ImInitControllerTest, AButtonDrawnAnotherWayIsFoundAfterTheOperatorCapturesIt) {
  const ChatWindowHandles chat = client_.open_chat_window(kOtherLook);
  dialogs_.answers.push_back(true);
  calibrate_in_guide(chat);
  button_->click();
  EXPECT_EQ(seen_, (std::vector<std::string>{kFailedBox, "ask", "box 信息： 旺旺按钮图片已保存,请重新初始化旺旺!",
                                             "log 旺旺按钮图片采集--成功! | label ", "guide closed",
                                             "log 旺旺初始化--失败! | label "}));
  // The confirmation showed what the screen shows at the button.
  ASSERT_EQ(dialogs_.pictures.size(), 1u);
  const QImage& shown = dialogs_.pictures[0];
  ASSERT_EQ(shown.size(), QSize(72, 17));
  const ScreenPixels look = send_to_user_pixels(ButtonLook::other_theme);
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 72; ++x) ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, look.pixels[y * 72 + x]) << x << "," << y;
  }

  seen_.clear();
  button_->click();
  EXPECT_EQ(seen_, (std::vector<std::string>{"log 旺旺初始化--成功! | label 旺旺初始化-成功"}));
  EXPECT_EQ(im_.send_to_user_point, client_.send_to_user_anchor(chat.chat));
}

TEST_F(ImInitControllerTest, NoAtTheConfirmationStoresNothing) {
  const ChatWindowHandles chat = client_.open_chat_window(kOtherLook);
  dialogs_.answers.push_back(false);
  calibrate_in_guide(chat);
  button_->click();
  EXPECT_EQ(seen_, (std::vector<std::string>{kFailedBox, "ask", "guide closed", "log 旺旺初始化--失败! | label "}));
  EXPECT_FALSE(std::filesystem::exists(picture_file()));

  seen_.clear();
  close_guide_when_shown();
  button_->click();
  EXPECT_EQ(seen_.back(), "log 旺旺初始化--失败! | label 旺旺初始化-失败");
}

TEST_F(ImInitControllerTest, APictureThatCannotBeStoredIsReportedAndLogged) {
  const ChatWindowHandles chat = client_.open_chat_window(kOtherLook);
  std::ofstream(dir_.file("data")) << "a file where the data folder belongs";
  dialogs_.answers.push_back(true);
  calibrate_in_guide(chat);
  button_->click();
  EXPECT_EQ(seen_, (std::vector<std::string>{
                       kFailedBox, "ask", "box 信息： 无法写入文件 " + picture_file() + " 。\n旺旺按钮图片采集失败!",
                       "log 旺旺按钮图片采集--失败! | label ", "guide closed", "log 旺旺初始化--失败! | label "}));
}

TEST_F(ImInitControllerTest, AnUnusablePictureFileFallsBackToTheBuiltInOne) {
  const ChatWindowHandles chat = client_.open_chat_window();
  std::filesystem::create_directories(dir_.file("data"));
  std::ofstream(picture_file(), std::ios::binary) << "not a bitmap";
  button_->click();
  EXPECT_EQ(seen_, (std::vector<std::string>{"log 旺旺按钮图片无效,使用内置图片: " + picture_file() + " | label ",
                                             "log 旺旺初始化--成功! | label 旺旺初始化-成功"}));
  EXPECT_EQ(im_.send_to_user_point, client_.send_to_user_anchor(chat.chat));
}

TEST_F(ImInitControllerTest, TheOperatorsPictureReplacesTheBuiltInOne) {
  // A picture of another button: the built-in one, shown, is then not what is searched.
  client_.open_chat_window();
  ASSERT_TRUE(im::save_button_picture(dir_.str(), send_to_user_pixels(ButtonLook::other_theme)));
  close_guide_when_shown();
  button_->click();
  EXPECT_EQ(seen_,
            (std::vector<std::string>{kFailedBox, "guide 540x358 at 50,50 确  定", "log 旺旺初始化--失败! | label "}));
}

TEST(ImGuideWindow, AClickCapturesAfterTheDelayForMovingThePointer) {
  varnel::testing::TempDir dir;
  SimDesktop desktop;
  SimImClient client(desktop, dir.path());
  const ChatWindowHandles chat = client.open_chat_window();
  const Rect toolbar = *desktop.screen_rect(chat.toolbar);
  desktop.set_cursor_pos({toolbar.left + 100 + 36, toolbar.top + 5 + 8});
  varnel::testing::AnsweringDialogs dialogs;
  dialogs.answers.push_back(true);
  std::vector<std::string> lines;
  app::ButtonCalibration calibration(
      desktop, dir.str(), [&](const std::string& l) { lines.push_back(l); }, dialogs);
  app::ImGuideWindow guide(nullptr, calibration, std::chrono::milliseconds(0));
  guide.show();
  auto* capture = guide.findChild<QPushButton*>("采集按钮图片");
  ASSERT_TRUE(capture);
  EXPECT_EQ(capture->text(), "采集按钮图片");
  capture->click();
  EXPECT_FALSE(capture->isEnabled());
  EXPECT_TRUE(lines.empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lines.empty(); }));
  EXPECT_EQ(lines, (std::vector<std::string>{"旺旺按钮图片采集--成功!"}));
  EXPECT_TRUE(capture->isEnabled());
  EXPECT_EQ(capture->text(), "采集按钮图片");
  EXPECT_EQ(im::load_button_picture(dir.str(), {}), im::bmp_file_bytes(send_to_user_pixels()));
}

TEST(ButtonCalibration, AScreenThatGivesNoPictureIsReportedAndLogged) {
  varnel::testing::TempDir dir;
  SimDesktop tiny({60, 40});  // smaller than the button
  varnel::testing::AnsweringDialogs dialogs;
  std::vector<std::string> lines;
  app::ButtonCalibration calibration(
      tiny, dir.str(), [&](const std::string& l) { lines.push_back(l); }, dialogs);
  EXPECT_FALSE(calibration.run(nullptr));
  EXPECT_EQ(dialogs.take(), (std::vector<std::string>{"无法读取鼠标指针处的屏幕图片。\n旺旺按钮图片采集失败!"}));
  EXPECT_EQ(lines, (std::vector<std::string>{"旺旺按钮图片采集--失败!"}));
  EXPECT_FALSE(std::filesystem::exists(im::button_picture_path(dir.str())));
}

TEST(ImGuideWindow, HoldsThePictureTheTextsAndTheButton) {
  varnel::testing::TempDir dir;
  SimDesktop desktop;
  varnel::testing::AnsweringDialogs dialogs;
  app::ButtonCalibration calibration(desktop, dir.str(), {}, dialogs);
  app::ImGuideWindow guide(nullptr, calibration);
  EXPECT_TRUE(guide.windowTitle().isEmpty());
  auto* picture = guide.findChild<QLabel*>("旺旺位置图片框");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->geometry(), QRect(-40, -32, 368, 352));
  EXPECT_FALSE(picture->pixmap().isNull());
  QStringList texts;
  for (auto* label : guide.findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("请参照正确放置位置"));
  EXPECT_TRUE(texts.contains("每次关闭旺旺,都需要重新初始旺旺!"));
  auto* ok = guide.findChild<QPushButton*>("旺旺位置按钮");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->geometry(), QRect(384, 112, 88, 32));
  guide.show();
  ok->click();
  EXPECT_FALSE(guide.isVisible());
  EXPECT_EQ(guide.result(), QDialog::Accepted);
  auto* capture = guide.findChild<QPushButton*>("采集按钮图片");
  ASSERT_TRUE(capture);
  EXPECT_EQ(capture->text(), "采集按钮图片");
  EXPECT_TRUE(QRect(0, 0, 540, 358).contains(capture->geometry()));
}

}  // namespace
