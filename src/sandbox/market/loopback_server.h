#pragma once
// An HTTP server of a simulator on 127.0.0.1 at a free port, listening on a thread of its own until it is
// destroyed. Only a simulator's .cpp includes this (it brings cpp-httplib along).

#include <httplib.h>

#include <thread>

namespace varnel::sandbox {

class LoopbackServer {
 public:
  LoopbackServer() = default;
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer();

  httplib::Server& http() { return http_; }
  // Binds a free port and listens, once the handlers are in place; the port, or 0 when none could be bound.
  int listen();

 private:
  httplib::Server http_;
  std::thread thread_;
};

}  // namespace varnel::sandbox
