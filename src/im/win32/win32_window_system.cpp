#include "im/win32/win32_window_system.h"

#include <windows.h>
// tlhelp32.h needs the types of windows.h.
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "im/win32/wide_text.h"

namespace varnel::im::win32 {
namespace {

HWND hwnd_of(WindowHandle window) { return reinterpret_cast<HWND>(window); }
WindowHandle handle_of(HWND window) { return reinterpret_cast<WindowHandle>(window); }

// An empty text is no criterion: the call gets no string at all.
const wchar_t* optional_text(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

BOOL CALLBACK collect_window(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<WindowHandle>*>(list)->push_back(handle_of(window));
  return TRUE;
}

// The wake-up of one wait: the timer thread posts it to the waiting thread once the delay has passed. Its
// wParam tells the waits apart, so a wake-up left behind by a wait that ended early never ends a later one.
struct WakeUp {
  DWORD delay_ms;
  DWORD thread_id;
  UINT message;
  WPARAM wait_id;
};

DWORD WINAPI wake_after_delay(void* parameter) {
  const std::unique_ptr<WakeUp> wake(static_cast<WakeUp*>(parameter));
  Sleep(wake->delay_ms);
  PostThreadMessageW(wake->thread_id, wake->message, wake->wait_id, 0);
  return 0;
}

// How often a wait with an empty queue looks at its cancel token.
constexpr DWORD kCancelPollMs = 20;

}  // namespace

std::vector<WindowHandle> Win32WindowSystem::enum_windows() {
  std::vector<WindowHandle> windows;
  EnumWindows(collect_window, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool Win32WindowSystem::is_window_visible(WindowHandle window) { return IsWindowVisible(hwnd_of(window)) != 0; }

std::string Win32WindowSystem::class_name(WindowHandle window) {
  wchar_t name[256];
  const int length = GetClassNameW(hwnd_of(window), name, 256);
  return to_utf8(std::wstring_view(name, static_cast<size_t>(std::max(length, 0))));
}

std::string Win32WindowSystem::window_text(WindowHandle window) {
  wchar_t text[256];
  const int length = GetWindowTextW(hwnd_of(window), text, 256);
  return to_utf8(std::wstring_view(text, static_cast<size_t>(std::max(length, 0))));
}

ThreadProcessIds Win32WindowSystem::window_thread_process_id(WindowHandle window) {
  DWORD process_id = 0;
  const DWORD thread_id = GetWindowThreadProcessId(hwnd_of(window), &process_id);
  if (thread_id == 0) return {};
  return {thread_id, process_id};
}

std::vector<ProcessEntry> Win32WindowSystem::processes() {
  std::vector<ProcessEntry> list;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return list;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == 0) continue;
    list.push_back({entry.th32ParentProcessID, entry.th32ProcessID, to_utf8(entry.szExeFile)});
  }
  CloseHandle(snapshot);
  return list;
}

WindowHandle Win32WindowSystem::find_window(std::string_view class_name, std::string_view title) {
  const std::wstring wide_class = to_wide(class_name);
  const std::wstring wide_title = to_wide(title);
  return handle_of(FindWindowW(optional_text(wide_class), optional_text(wide_title)));
}

WindowHandle Win32WindowSystem::find_window_ex(WindowHandle parent, WindowHandle child_after,
                                               std::string_view class_name) {
  // -1 is HWND_MESSAGE to FindWindowEx, which would search the message-only windows: a parent that is no
  // window finds nothing here.
  if (parent != 0 && !IsWindow(hwnd_of(parent))) return 0;
  if (child_after != 0 && !IsWindow(hwnd_of(child_after))) return 0;
  const std::wstring wide_class = to_wide(class_name);
  if (child_after == 0 || wide_class.empty()) {
    return handle_of(FindWindowExW(hwnd_of(parent), hwnd_of(child_after), optional_text(wide_class), nullptr));
  }
  // Wine finds nothing when child_after is not itself of the class searched for, where Windows goes on from it
  // whatever its class: the children after it are walked one FindWindowEx at a time, which answers the same
  // on both. Class names compare as the system compares them, case-insensitively.
  for (HWND next = FindWindowExW(hwnd_of(parent), hwnd_of(child_after), nullptr, nullptr); next != nullptr;
       next = FindWindowExW(hwnd_of(parent), next, nullptr, nullptr)) {
    wchar_t name[256];
    const int length = GetClassNameW(next, name, 256);
    if (CompareStringOrdinal(name, length, wide_class.c_str(), static_cast<int>(wide_class.size()), TRUE) ==
        CSTR_EQUAL) {
      return handle_of(next);
    }
  }
  return 0;
}

bool Win32WindowSystem::is_window(WindowHandle window) { return IsWindow(hwnd_of(window)) != 0; }

bool Win32WindowSystem::post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                     std::intptr_t lparam) {
  return PostMessageW(hwnd_of(window), message, wparam, lparam) != 0;
}

bool Win32WindowSystem::send_set_text(WindowHandle window, std::string_view text) {
  const std::wstring wide = to_wide(text);
  return SendMessageW(hwnd_of(window), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str())) != 0;
}

std::optional<Rect> Win32WindowSystem::client_rect(WindowHandle window) {
  RECT r;
  if (!GetClientRect(hwnd_of(window), &r)) return std::nullopt;
  return Rect{r.left, r.top, r.right, r.bottom};
}

std::optional<Point> Win32WindowSystem::client_to_screen(WindowHandle window, Point client_point) {
  POINT p{client_point.x, client_point.y};
  if (!ClientToScreen(hwnd_of(window), &p)) return std::nullopt;
  return Point{p.x, p.y};
}

Point Win32WindowSystem::cursor_pos() {
  POINT p{0, 0};
  GetCursorPos(&p);
  return {p.x, p.y};
}

Size Win32WindowSystem::display_size() {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return {};
  return {static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight)};
}

ScreenPixels Win32WindowSystem::capture_screen(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  PatBlt(memory, 0, 0, width, height, BLACKNESS);  // what lies off the screen stays black
  BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
  GdiFlush();
  SelectObject(memory, previous);

  ScreenPixels shown{width, height, std::vector<std::uint32_t>(static_cast<size_t>(width) * height)};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int rows = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), shown.pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (rows != height) return {};
  // Blue, green, red and an unused byte in memory order: 0x00RRGGBB once the fourth byte is cleared.
  for (std::uint32_t& pixel : shown.pixels) pixel &= 0xFFFFFF;
  return shown;
}

void Win32WindowSystem::pump_delay(int milliseconds, const CancelToken& cancel) {
  if (cancel.cancelled()) return;
  static std::atomic<WPARAM> next_wait_id{1};
  const UINT wake_message = RegisterWindowMessageW(L"Varnel.PumpDelay.WakeUp");
  const WPARAM wait_id = next_wait_id++;
  MSG message{};
  // A thread gets its message queue with its first window call: made here, so that the wake-up of a very
  // short delay cannot be posted before the queue exists and be lost.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  auto* wake = new WakeUp{static_cast<DWORD>(std::max(0, milliseconds)), GetCurrentThreadId(), wake_message, wait_id};
  HANDLE timer = CreateThread(nullptr, 0, wake_after_delay, wake, 0, nullptr);
  if (timer == nullptr) {
    delete wake;
    WindowSystem::pump_delay(milliseconds, cancel);
    return;
  }
  CloseHandle(timer);

  for (;;) {
    if (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      // A close or quit request at the head ends the wait and stays for the thread's own message loop.
      if (message.message == WM_CLOSE || message.message == WM_QUIT) return;
      if (message.message == wake_message) {
        PeekMessageW(&message, nullptr, wake_message, wake_message, PM_REMOVE);
        if (message.wParam == wait_id) return;
        continue;  // the wake-up of an earlier wait that ended early
      }
      if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
      if (message.message == WM_CLOSE) {
        // The window has had it; the thread's own loop hears of it as well.
        PostThreadMessageW(GetCurrentThreadId(), WM_CLOSE, 0, 0);
        return;
      }
      continue;
    }
    if (cancel.cancelled()) return;
    MsgWaitForMultipleObjectsEx(0, nullptr, kCancelPollMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace varnel::im::win32
