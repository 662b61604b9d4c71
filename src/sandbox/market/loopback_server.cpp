#include "sandbox/market/loopback_server.h"

#include <chrono>

namespace varnel::sandbox {

int LoopbackServer::listen() {
  const int port = http_.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 0;
  thread_ = std::thread([this] { http_.listen_after_bind(); });
  // stop() does nothing to a server that has not started listening yet, so a simulator destroyed right away
  // would otherwise wait on its thread forever.
  for (int i = 0; i < 5000 && !http_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port;
}

LoopbackServer::~LoopbackServer() {
  http_.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace varnel::sandbox
