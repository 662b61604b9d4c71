#include "smtp_sink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "market/raw_server.h"

extern char** environ;

namespace varnel::testing {
namespace {

// Debian's interpreter, which has Debian's Python packages; the one first on PATH may not.
constexpr const char* kPython = "/usr/bin/python3";

bool accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

SmtpSink::SmtpSink(const std::string& user, const std::string& password) : port_(refused_port()) {
  if (std::system((std::string(kPython) + " -c 'import aiosmtpd' 2>/dev/null").c_str()) != 0) {
    failure_ = std::string(kPython) + " cannot import aiosmtpd: install python3-aiosmtpd (scripts/setup does)";
    return;
  }
  const std::string script = std::string(VARNEL_TEST_FIXTURES) + "/smtp_sink.py";
  std::vector<std::string> args = {kPython, script, std::to_string(port_), folder_.str(), user, password};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, kPython, nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
    failure_ = std::string("cannot start ") + kPython;
    return;
  }
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!accepts(port_)) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      failure_ = "smtp_sink.py ended before it took connections";
      return;
    }
    if (std::chrono::steady_clock::now() > give_up) {
      failure_ = "smtp_sink.py does not take connections on port " + std::to_string(port_);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

SmtpSink::~SmtpSink() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

std::string SmtpSink::message(int n) const {
  std::ifstream in(folder_.file(std::to_string(n) + ".txt"), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace varnel::testing
