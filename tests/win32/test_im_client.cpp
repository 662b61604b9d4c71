// A stand-in for the IM client on Windows, for the tests of the Win32 back end: the chat window's chain of
// child windows with the client's class names, a toolbar that shows the send-to-user picture at a given
// point, the "指定用户发送" dialog its click opens, the add-friend dialog for nicks starting "verify-", a
// "阿里旺旺" box before the chat for nicks starting "busy-", and a transcript of every message sent with Return.
//
// test_im_client TRANSCRIPT PICTURE X Y [--chats N] [--cover] [--own-button]
//   TRANSCRIPT  file that gets one line per message sent: the chat partner, a tab, the text (UTF-8, a line
//               break written as \n)
//   PICTURE     BMP file (32 bits per pixel) painted on the toolbar with its top-left corner at (X, Y)
//   --chats N   N chat windows, partners "顾客1" ... "顾客N"; the last one opened is in front
//   --cover     a window of another colour lies over every toolbar
//   --own-button  the picture is painted with red and blue swapped, as a client with another theme draws it

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "im/win32/wide_text.h"

namespace {

using varnel::im::win32::to_utf8;
using varnel::im::win32::to_wide;

constexpr COLORREF kToolbarColour = RGB(216, 239, 246);  // the picture's own background
constexpr COLORREF kCoverColour = RGB(60, 60, 60);
constexpr int kToolbarHeight = 40;

struct ChatWindow {
  HWND window = nullptr;
  HWND toolbar = nullptr;
  HWND send_pane = nullptr;
  HWND input = nullptr;
  std::wstring partner;
};

struct Client {
  std::wstring transcript;
  std::string picture;  // the BMP file's bytes
  POINT button{};
  std::vector<std::unique_ptr<ChatWindow>> chats;
  HWND send_to_user = nullptr;
  ChatWindow* asking = nullptr;   // the chat whose toolbar opened the send-to-user dialog
  std::set<std::wstring> warned;  // busy- nicks that have had their box
};

Client* client_of(HWND window) { return reinterpret_cast<Client*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// Keeps the Client* handed to CreateWindowEx in the window's user data.
bool remember_client(HWND window, UINT message, LPARAM lparam) {
  if (message != WM_NCCREATE) return false;
  SetWindowLongPtrW(window, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
  return true;
}

bool starts_with(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

std::wstring text_of(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

INT_PTR CALLBACK dialog_proc(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lparam);
    return TRUE;
  }
  if (message == WM_CLOSE) {
    DestroyWindow(dialog);
    return TRUE;
  }
  if (message == WM_DESTROY) {
    if (Client* client = client_of(dialog); client && client->send_to_user == dialog) client->send_to_user = nullptr;
    return TRUE;
  }
  return FALSE;
}

// A dialog of the system's dialog class "#32770" with the given caption.
HWND open_dialog(Client& client, const wchar_t* caption, int x, int y) {
  struct {
    DLGTEMPLATE head;
    WORD menu, window_class, title;
  } layout{};
  layout.head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  layout.head.cx = 160;
  layout.head.cy = 50;
  HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &layout.head, nullptr, dialog_proc,
                                           reinterpret_cast<LPARAM>(&client));
  SetWindowTextW(dialog, caption);
  SetWindowPos(dialog, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  return dialog;
}

void write_transcript(const Client& client, const std::wstring& partner, std::wstring text) {
  for (size_t at = 0; (at = text.find(L"\r\n", at)) != std::wstring::npos;) text.replace(at, 2, L"\n");
  for (size_t at = 0; (at = text.find(L'\n', at)) != std::wstring::npos; at += 2) text.replace(at, 1, L"\\n");
  FILE* file = _wfopen(client.transcript.c_str(), L"ab");
  if (!file) return;
  const std::string line = to_utf8(partner) + "\t" + to_utf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), file);
  std::fclose(file);
}

// Later, from the message loop: the nick field that hears the Return lies inside the dialog.
void close_send_to_user(Client& client) {
  PostMessageW(client.send_to_user, WM_CLOSE, 0, 0);
  client.send_to_user = nullptr;
}

void nick_entered(Client& client, const std::wstring& nick) {
  if (starts_with(nick, L"verify-")) {
    close_send_to_user(client);
    open_dialog(client, L"添加好友", 420, 320);
    return;
  }
  if (starts_with(nick, L"busy-") && client.warned.insert(nick).second) {
    open_dialog(client, L"阿里旺旺", 440, 340);
    return;
  }
  if (client.asking) {
    client.asking->partner = nick;
    SetWindowTextW(client.asking->window, nick.c_str());
  }
  close_send_to_user(client);
}

LRESULT CALLBACK edit_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (remember_client(window, message, lparam)) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_KEYDOWN && wparam == VK_RETURN) {
    nick_entered(*client_of(window), text_of(window));
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void open_send_to_user(Client& client, ChatWindow& chat) {
  if (client.send_to_user) return;
  client.asking = &chat;
  client.send_to_user = open_dialog(client, L"指定用户发送", 400, 300);
  CreateWindowExW(0, L"EditComponent", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, client.send_to_user,
                  nullptr, nullptr, &client);
}

ChatWindow* chat_of_toolbar(Client& client, HWND toolbar) {
  for (const auto& chat : client.chats)
    if (chat->toolbar == toolbar) return chat.get();
  return nullptr;
}

ChatWindow* chat_of_send_pane(Client& client, HWND pane) {
  for (const auto& chat : client.chats)
    if (chat->send_pane == pane) return chat.get();
  return nullptr;
}

void paint_picture(const Client& client, HDC dc) {
  const std::string& bmp = client.picture;
  if (bmp.size() < 54) return;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(bmp.data() + 14);
  const DWORD offset = *reinterpret_cast<const DWORD*>(bmp.data() + 10);
  const int width = info->bmiHeader.biWidth;
  const int height = std::abs(info->bmiHeader.biHeight);
  SetDIBitsToDevice(dc, client.button.x, client.button.y, width, height, 0, 0, 0, height, bmp.data() + offset, info,
                    DIB_RGB_COLORS);
}

void swap_red_and_blue(std::string& bmp) {
  if (bmp.size() < 54) return;
  const DWORD offset = *reinterpret_cast<const DWORD*>(bmp.data() + 10);
  for (size_t at = offset; at + 4 <= bmp.size(); at += 4) std::swap(bmp[at], bmp[at + 2]);
}

LRESULT CALLBACK toolbar_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (remember_client(window, message, lparam)) return DefWindowProcW(window, message, wparam, lparam);
  Client* client = client_of(window);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT all;
      GetClientRect(window, &all);
      HBRUSH background = CreateSolidBrush(kToolbarColour);
      FillRect(dc, &all, background);
      DeleteObject(background);
      paint_picture(*client, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONUP: {
      const int x = static_cast<short>(LOWORD(lparam));
      const int y = static_cast<short>(HIWORD(lparam));
      const bool on_button =
          x >= client->button.x && x < client->button.x + 72 && y >= client->button.y && y < client->button.y + 17;
      if (on_button) open_send_to_user(*client, *chat_of_toolbar(*client, window));
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// Each "StandardWindow" is a plain pane; the send pane among them sends the input's text on Return.
LRESULT CALLBACK pane_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (remember_client(window, message, lparam)) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_KEYDOWN && wparam == VK_RETURN) {
    Client* client = client_of(window);
    if (ChatWindow* chat = client ? chat_of_send_pane(*client, window) : nullptr) {
      const std::wstring text = text_of(chat->input);
      SetWindowTextW(chat->input, L"");  // before the transcript shows the message
      write_transcript(*client, chat->partner, text);
    }
    return 0;
  }
  if (message == WM_DESTROY && GetParent(window) == nullptr) PostQuitMessage(0);
  return DefWindowProcW(window, message, wparam, lparam);
}

void register_class(const wchar_t* name, WNDPROC procedure, int system_colour) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.hbrBackground = GetSysColorBrush(system_colour);
  window_class.lpszClassName = name;
  RegisterClassW(&window_class);
}

// A child placed after its earlier siblings, so that the child order is the order of creation.
HWND child(Client& client, const wchar_t* window_class, HWND parent, int x, int y, int width, int height) {
  HWND window = CreateWindowExW(0, window_class, L"", WS_CHILD | WS_VISIBLE, x, y, width, height, parent, nullptr,
                                nullptr, &client);
  SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return window;
}

ChatWindow* open_chat_window(Client& client, const std::wstring& partner, int x, int y) {
  ChatWindow* chat = client.chats.emplace_back(std::make_unique<ChatWindow>()).get();
  chat->partner = partner;
  chat->window = CreateWindowExW(0, L"StandardWindow", partner.c_str(), WS_POPUP | WS_VISIBLE, x, y, 600, 420, nullptr,
                                 nullptr, nullptr, &client);
  HWND top_pane = child(client, L"StandardWindow", chat->window, 0, 0, 600, kToolbarHeight);
  chat->toolbar = child(client, L"ToolBarPlus", top_pane, 0, 0, 600, kToolbarHeight);
  child(client, L"StandardButton", chat->window, 0, 40, 80, 20);
  child(client, L"StandardWindow", chat->window, 0, 60, 600, 200);  // the history
  chat->send_pane = child(client, L"StandardWindow", chat->window, 0, 260, 600, 160);
  HWND splitter = child(client, L"SplitterBar", chat->send_pane, 0, 0, 600, 160);
  child(client, L"StandardWindow", splitter, 0, 0, 600, 30);  // the input's tools
  HWND input_pane = child(client, L"StandardWindow", splitter, 0, 30, 600, 130);
  chat->input = child(client, L"RichEditComponent", input_pane, 0, 0, 600, 130);
  SetWindowPos(chat->window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  UpdateWindow(chat->window);
  return chat;
}

void cover_toolbar(const ChatWindow& chat) {
  RECT toolbar;
  GetWindowRect(chat.toolbar, &toolbar);
  HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"CoverWindow", L"", WS_POPUP | WS_VISIBLE,
                               toolbar.left, toolbar.top, toolbar.right - toolbar.left, toolbar.bottom - toolbar.top,
                               nullptr, nullptr, nullptr, nullptr);
  UpdateWindow(cover);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: test_im_client TRANSCRIPT PICTURE X Y [--chats N] [--cover]\n");
    return 2;
  }
  Client client;
  client.transcript = argv[1];
  std::ifstream picture(std::filesystem::path(argv[2]), std::ios::binary);
  client.picture.assign(std::istreambuf_iterator<char>(picture), {});
  client.button = {_wtoi(argv[3]), _wtoi(argv[4])};
  int chats = 1;
  bool cover = false;
  for (int i = 5; i < argc; ++i) {
    const std::wstring option = argv[i];
    if (option == L"--chats" && i + 1 < argc) chats = _wtoi(argv[++i]);
    if (option == L"--cover") cover = true;
    if (option == L"--own-button") swap_red_and_blue(client.picture);
  }

  register_class(L"StandardWindow", pane_proc, COLOR_WINDOW);
  register_class(L"StandardButton", DefWindowProcW, COLOR_BTNFACE);
  register_class(L"SplitterBar", DefWindowProcW, COLOR_BTNFACE);
  register_class(L"ToolBarPlus", toolbar_proc, COLOR_WINDOW);
  register_class(L"RichEditComponent", DefWindowProcW, COLOR_WINDOW);
  register_class(L"EditComponent", edit_proc, COLOR_WINDOW);
  WNDCLASSW cover_class{};
  cover_class.lpfnWndProc = DefWindowProcW;
  cover_class.hInstance = GetModuleHandleW(nullptr);
  cover_class.hbrBackground = CreateSolidBrush(kCoverColour);
  cover_class.lpszClassName = L"CoverWindow";
  RegisterClassW(&cover_class);

  for (int i = 0; i < chats; ++i) {
    const ChatWindow* chat = open_chat_window(client, L"顾客" + std::to_wstring(i + 1), 100 + 160 * i, 100 + 80 * i);
    if (cover) cover_toolbar(*chat);
  }

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
