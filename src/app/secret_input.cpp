#include "app/secret_input.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace varnel::app {
namespace {

// Switches the terminal's echo off for its lifetime; does nothing when standard input is no terminal.
class NoEcho {
 public:
  NoEcho() {
#ifdef _WIN32
    console_ = GetStdHandle(STD_INPUT_HANDLE);
    active_ = _isatty(_fileno(stdin)) && GetConsoleMode(console_, &mode_) &&
              SetConsoleMode(console_, mode_ & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
#else
    active_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &mode_) == 0;
    if (active_) {
      termios quiet = mode_;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
#endif
  }
  ~NoEcho() {
    if (!active_) return;
#ifdef _WIN32
    SetConsoleMode(console_, mode_);
#else
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode_);
#endif
    std::fputs("\n", stderr);  // the Return that was not echoed
  }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

  static bool terminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdin));
#else
    return isatty(STDIN_FILENO);
#endif
  }

 private:
  bool active_ = false;
#ifdef _WIN32
  HANDLE console_ = nullptr;
  DWORD mode_ = 0;
#else
  termios mode_{};
#endif
};

}  // namespace

std::optional<std::string> read_secret_line(std::istream& in, const char* prompt) {
  if (NoEcho::terminal()) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
  }
  NoEcho quiet;
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

}  // namespace varnel::app
