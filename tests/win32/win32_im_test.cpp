// The IM layer through the Win32 back end, against the test IM client running as a process of its own: the
// discovery with the button found in a real screen capture, the chat with a buyer, and the wait.

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "client_process.h"
#include "im/button_picture.h"
#include "im/buyer_chat.h"
#include "im/find_top_window.h"
#include "im/image_matcher.h"
#include "im/initialise_im.h"
#include "im/send_to_user_pattern.h"
#include "im/win32/wide_text.h"
#include "im/win32/win32_window_system.h"

namespace varnel::im {

// Outcomes by name in a failure.
inline void PrintTo(ImInitOutcome outcome, std::ostream* out) {
  switch (outcome) {
    case ImInitOutcome::not_logged_in:
      *out << "not_logged_in";
      return;
    case ImInitOutcome::failed:
      *out << "failed";
      return;
    case ImInitOutcome::succeeded:
      *out << "succeeded";
      return;
  }
}

namespace {

using testing::ClientProcess;
using testing::eventually;

// Where the test client paints the button picture on its toolbar; the search answers the picture's
// bottom-left pixel, 16 rows lower.
constexpr Point kButton{137, 11};
constexpr Point kButtonAnchor{137, 27};

HWND hwnd_of(WindowHandle window) { return reinterpret_cast<HWND>(window); }

std::string root_title(win32::Win32WindowSystem& ws, WindowHandle window) {
  return ws.window_text(reinterpret_cast<WindowHandle>(GetAncestor(hwnd_of(window), GA_ROOT)));
}

class Win32Im : public ::testing::Test {
 protected:
  // Initialises against the client until the capture shows its toolbar (the client paints it while the
  // test runs on); the outcome of the last try.
  ImInitOutcome initialise_once_shown() {
    ImInitOutcome outcome = ImInitOutcome::failed;
    eventually([&] { return (outcome = initialise_im(ws_, im_, "seller", {})) == ImInitOutcome::succeeded; });
    return outcome;
  }
  bool dialog_open(const char* title) { return find_top_window(ws_, "", "#32770", title) > 0; }

  win32::Win32WindowSystem ws_;
  ImWindows im_;
  Timing timing_;  // the product's waits: the client gets the time the real one gets
  CancelToken cancel_;
};

TEST_F(Win32Im, InitialisationFindsTheWindowChainAndTheButtonByItsPicture) {
  ClientProcess client(kButton.x, kButton.y);
  ASSERT_TRUE(client.started());
  ASSERT_EQ(initialise_once_shown(), ImInitOutcome::succeeded);
  EXPECT_EQ(im_.send_to_user_point, kButtonAnchor);
  EXPECT_EQ(ws_.class_name(im_.toolbar), "ToolBarPlus");
  EXPECT_EQ(ws_.class_name(im_.chat_input), "RichEditComponent");
  EXPECT_EQ(ws_.class_name(im_.send_pane), "StandardWindow");
  EXPECT_EQ(root_title(ws_, im_.chat_input), "顾客1");

  // Again with the client unchanged: the same windows and point.
  const ImWindows first = im_;
  ASSERT_EQ(initialise_im(ws_, im_, "seller", {}), ImInitOutcome::succeeded);
  EXPECT_EQ(im_, first);
}

TEST_F(Win32Im, OfTwoChatWindowsTheFrontOneIsTaken) {
  ClientProcess client(kButton.x, kButton.y, L"--chats 2");
  ASSERT_TRUE(client.started());
  ASSERT_TRUE(eventually([&] { return find_top_window(ws_, "", "StandardWindow", "'顾客2'") > 0; }));
  ASSERT_EQ(initialise_once_shown(), ImInitOutcome::succeeded);
  EXPECT_EQ(root_title(ws_, im_.chat_input), "顾客2");
  EXPECT_EQ(root_title(ws_, im_.toolbar), "顾客2");
  EXPECT_EQ(im_.send_to_user_point, kButtonAnchor);
}

TEST_F(Win32Im, ACoveredToolbarGivesTheWindowsButNotTheButton) {
  ClientProcess client(kButton.x, kButton.y, L"--cover");
  ASSERT_TRUE(client.started());
  // Waits until the screen shows the cover where the button would be.
  WindowHandle toolbar = 0;
  ASSERT_TRUE(eventually([&] {
    toolbar = ws_.find_window_ex(
        ws_.find_window_ex(find_top_window(ws_, "", "StandardWindow", ""), 0, "StandardWindow"), 0, "ToolBarPlus");
    const auto corner = ws_.client_to_screen(toolbar, kButton);
    if (!corner) return false;
    const ScreenPixels shown = ws_.capture_screen(corner->x, corner->y, 1, 1);
    return shown.pixels.size() == 1 && shown.pixels[0] == 0x3C3C3C;
  }));
  EXPECT_EQ(initialise_im(ws_, im_, "seller", {}), ImInitOutcome::failed);
  EXPECT_GT(im_.chat_input, 0);
  EXPECT_EQ(im_.toolbar, toolbar);
  EXPECT_EQ(im_.send_to_user_point, kNotFound);
}

TEST_F(Win32Im, WithoutAChatWindowNothingIsFound) {
  EXPECT_EQ(find_top_window(ws_, "", "StandardWindow", ""), -1);
  EXPECT_EQ(ws_.find_window_ex(-1, 0, "StandardButton"), 0);  // -1 is no window, not the message-only windows
  EXPECT_EQ(initialise_im(ws_, im_, "seller", {}), ImInitOutcome::failed);
  EXPECT_EQ(im_.chat_input, 0);
  EXPECT_EQ(im_.toolbar, 0);
}

// The search over the whole screen (window 0) finds the button in screen coordinates; its time is printed
// as the figure of one search over a full capture.
TEST_F(Win32Im, TheWholeScreenSearchAnswersScreenCoordinates) {
  ClientProcess client(kButton.x, kButton.y);
  ASSERT_TRUE(client.started());
  ASSERT_EQ(initialise_once_shown(), ImInitOutcome::succeeded);
  const Point origin = ws_.client_to_screen(im_.toolbar, {0, 0}).value();
  const Size display = ws_.display_size();
  ImageMatcher matcher;
  const auto start = std::chrono::steady_clock::now();
  const Point found = matcher.find_image(ws_, send_to_user_pattern(), 0);
  const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(found, (Point{origin.x + kButtonAnchor.x, origin.y + kButtonAnchor.y}));
  std::printf("whole-screen search, %dx%d capture: %.0f ms\n", display.width, display.height, took.count());
}

// A client that draws the button its own way: the built-in picture is not found until the operator's own
// picture has been taken from the screen under the pointer and stored in the run directory.
TEST_F(Win32Im, CalibrationTakesTheClientsOwnButtonFromTheScreen) {
  ClientProcess client(kButton.x, kButton.y, L"--own-button");
  ASSERT_TRUE(client.started());
  // Once the screen shows the toolbar, the built-in picture is searched for in vain.
  ASSERT_TRUE(eventually([&] {
    const ImInitOutcome outcome = initialise_im(ws_, im_, "seller", {});
    const auto origin = ws_.client_to_screen(im_.toolbar, {0, 0});
    const ScreenPixels shown = origin ? ws_.capture_screen(origin->x, origin->y, 1, 1) : ScreenPixels{};
    return outcome == ImInitOutcome::failed && im_.chat_input > 0 &&
           shown.pixels == std::vector<std::uint32_t>{0xD8EFF6};
  }));
  EXPECT_EQ(im_.send_to_user_point, kNotFound);

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::string run_dir = win32::to_utf8(temp) + "varnel-calibration-" + std::to_string(GetCurrentProcessId());
  const Point corner = ws_.client_to_screen(im_.toolbar, kButton).value();
  SetCursorPos(corner.x + kButtonPictureSize.width / 2, corner.y + kButtonPictureSize.height / 2);
  std::string own;
  ASSERT_TRUE(eventually([&] {
    if (!save_button_picture(run_dir, capture_button_picture(ws_))) return false;
    own = load_button_picture(run_dir, {});
    return !own.empty() && initialise_im(ws_, im_, "seller", {}, {}, own) == ImInitOutcome::succeeded;
  }));
  EXPECT_EQ(im_.send_to_user_point, kButtonAnchor);
  EXPECT_EQ(initialise_im(ws_, im_, "seller", {}), ImInitOutcome::failed);  // the built-in picture still fails
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::u8path(run_dir), ignored);
}

class Win32Chat : public Win32Im {
 protected:
  void SetUp() override {
    ASSERT_TRUE(client_.started());
    ASSERT_EQ(initialise_once_shown(), ImInitOutcome::succeeded);
  }
  ClientProcess client_{kButton.x, kButton.y};
};

TEST_F(Win32Chat, ChineseTextAndAQuoteArriveUnchanged) {
  ASSERT_EQ(open_buyer_chat(ws_, im_, "买家小王", timing_, cancel_), ChatOutcome::ready);
  EXPECT_FALSE(dialog_open("指定用户发送"));
  EXPECT_EQ(root_title(ws_, im_.chat_input), "买家小王");
  // The chat check reads the other process's caption of the window the initialisation walked from.
  EXPECT_EQ(chat_caption(ws_, im_), "买家小王");
  send_chat_message(ws_, im_, "您好,卡号:\"AB12\" 密码:九九\r\n请查收!");
  ASSERT_TRUE(eventually([&] { return !client_.transcript().empty(); }));
  EXPECT_EQ(client_.transcript(), (std::vector<std::string>{"买家小王\t您好,卡号:\"AB12\" 密码:九九\\n请查收!"}));
  EXPECT_EQ(ws_.window_text(im_.chat_input), "");
}

TEST_F(Win32Chat, ABuyerWhoRequiresVerificationIsReportedAndTheDialogClosed) {
  EXPECT_EQ(open_buyer_chat(ws_, im_, "verify-张三", timing_, cancel_), ChatOutcome::verification_required);
  EXPECT_TRUE(eventually([&] { return !dialog_open("添加好友"); }));
  EXPECT_EQ(root_title(ws_, im_.chat_input), "顾客1");
}

TEST_F(Win32Chat, TheClientsMessageBoxIsClosedAndTheNickEnteredAgain) {
  ASSERT_EQ(open_buyer_chat(ws_, im_, "busy-李四", timing_, cancel_), ChatOutcome::ready);
  EXPECT_TRUE(eventually([&] { return !dialog_open("阿里旺旺") && !dialog_open("指定用户发送"); }));
  EXPECT_EQ(root_title(ws_, im_.chat_input), "busy-李四");
  send_chat_message(ws_, im_, "卡密");
  ASSERT_TRUE(eventually([&] { return !client_.transcript().empty(); }));
  EXPECT_EQ(client_.transcript(), (std::vector<std::string>{"busy-李四\t卡密"}));
}

// A window of the waiting thread that counts the messages `counted` reaching it.
class OwnWindow {
 public:
  static constexpr UINT counted = WM_APP + 1;

  OwnWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"VarnelWaitTestWindow";
    RegisterClassW(&window_class);
    window_ =
        CreateWindowExW(0, L"VarnelWaitTestWindow", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, this);
  }
  ~OwnWindow() { DestroyWindow(window_); }
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;
  WindowHandle handle() const { return reinterpret_cast<WindowHandle>(window_); }

  std::vector<WPARAM> received;
  std::function<void()> on_counted;  // runs after each counted message

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE)
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
    auto* self = reinterpret_cast<OwnWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == counted && self) {
      self->received.push_back(wparam);
      if (self->on_counted) self->on_counted();
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  HWND window_ = nullptr;
};

TEST(Win32PumpDelay, DispatchesWhatIsQueuedInItsOrderEvenForADelayOfZero) {
  win32::Win32WindowSystem ws;
  OwnWindow own;
  CancelToken cancel;
  for (WPARAM i = 1; i <= 3; ++i) PostMessageW(hwnd_of(own.handle()), OwnWindow::counted, i, 0);
  ws.pump_delay(0, cancel);
  EXPECT_EQ(own.received, (std::vector<WPARAM>{1, 2, 3}));
}

TEST(Win32PumpDelay, AnotherThreadsSendToTheWaitingThreadsWindowIsServiced) {
  win32::Win32WindowSystem ws;
  OwnWindow own;
  CancelToken cancel;
  bool sent = false;
  std::thread other([&] {
    sent = ws.send_set_text(own.handle(), "中文标题");
    cancel.cancel();
  });
  ws.pump_delay(600000, cancel);  // only the cancel after the send ends it
  other.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(ws.window_text(own.handle()), "中文标题");
}

TEST(Win32PumpDelay, AQuitRequestEndsTheWaitAndStaysQueued) {
  win32::Win32WindowSystem ws;
  CancelToken cancel;
  PostQuitMessage(7);
  ws.pump_delay(600000, cancel);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
}

TEST(Win32PumpDelay, ACloseRequestAtTheHeadEndsTheWaitUndispatchedAndStaysQueued) {
  win32::Win32WindowSystem ws;
  OwnWindow own;
  CancelToken cancel;
  const HWND window = hwnd_of(own.handle());
  PostMessageW(window, OwnWindow::counted, 1, 0);
  PostMessageW(window, WM_CLOSE, 0, 0);
  PostMessageW(window, OwnWindow::counted, 2, 0);
  ws.pump_delay(600000, cancel);
  EXPECT_EQ(own.received, (std::vector<WPARAM>{1}));
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(message.hwnd, window);
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// A wait that ended early leaves its wake-up to come; it must not end the next wait.
TEST(Win32PumpDelay, TheWakeUpOfAnEarlierWaitDoesNotEndALaterOne) {
  win32::Win32WindowSystem ws;
  OwnWindow own;
  CancelToken early, later;
  PostQuitMessage(0);
  ws.pump_delay(200, early);  // ends at once on the quit request; its wake-up comes later
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  ASSERT_TRUE(eventually([] { return (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) != 0; }));
  // Queued behind that wake-up: the message whose handler ends the later wait.
  own.on_counted = [&] { later.cancel(); };
  PostMessageW(hwnd_of(own.handle()), OwnWindow::counted, 1, 0);
  ws.pump_delay(600000, later);
  EXPECT_EQ(own.received, (std::vector<WPARAM>{1}));
}

}  // namespace

}  // namespace varnel::im
