#pragma once
// The window system of Windows: each operation is the one Win32 call that window_system.h names beside it.
//
// Texts go through the W-functions as UTF-16, converted from and to UTF-8 here. The A-functions would take
// the ANSI code page, which is GB18030 only on a Chinese system; through the W-functions Chinese arrives
// unchanged whatever the code page is, and the system itself converts a WM_SETTEXT for a window of an ANSI
// program to that program's code page.

#include "im/window_system.h"

namespace varnel::im::win32 {

class Win32WindowSystem : public WindowSystem {
 public:
  std::vector<WindowHandle> enum_windows() override;
  bool is_window_visible(WindowHandle window) override;
  std::string class_name(WindowHandle window) override;
  std::string window_text(WindowHandle window) override;
  ThreadProcessIds window_thread_process_id(WindowHandle window) override;
  std::vector<ProcessEntry> processes() override;
  WindowHandle find_window(std::string_view class_name, std::string_view title) override;
  WindowHandle find_window_ex(WindowHandle parent, WindowHandle child_after, std::string_view class_name) override;
  bool is_window(WindowHandle window) override;
  bool post_message(WindowHandle window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) override;
  bool send_set_text(WindowHandle window, std::string_view text) override;
  std::optional<Rect> client_rect(WindowHandle window) override;
  std::optional<Point> client_to_screen(WindowHandle window, Point client_point) override;
  Point cursor_pos() override;
  Size display_size() override;
  ScreenPixels capture_screen(int x, int y, int width, int height) override;
  void pump_delay(int milliseconds, const CancelToken& cancel) override;
};

}  // namespace varnel::im::win32
