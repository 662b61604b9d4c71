// What telling the shop's health costs the pass that notices it: the state's line and the alert handed to the
// dispatcher, with no webhook, and with a webhook host that takes the connection and never answers (a try
// then waits up to its cap on the dispatcher's worker, never on the pass).
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "alerts/alert_dispatcher.h"
#include "delivery/shop_health.h"

using namespace varnel;

namespace {

// A host on loopback that accepts connections into its backlog and never reads or answers.
class SilentHost {
 public:
  SilentHost() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 1024) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~SilentHost() {
    if (fd_ >= 0) close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

void BM_HealthStateToldWhileTheWebhookHangs(benchmark::State& state) {
  const bool webhook = state.range(0) == 1;
  SilentHost host;
  if (webhook && host.port() == 0) state.SkipWithError("no listening socket");
  alerts::AlertSettings settings;
  if (webhook) settings.webhook_url = "http://127.0.0.1:" + std::to_string(host.port()) + "/hook";
  alerts::AlertDispatcher dispatcher(settings, "", [](const std::string&) {});
  delivery::ShopHealth health([](const std::string&) {});
  health.set_sink([&](const delivery::HealthEvent& event) {
    if (event.began)
      dispatcher.post({delivery::health_state_name(event.state), event.text, "2026-12-13T08:00:00+08:00", "shop"});
  });
  for (auto _ : state) {
    health.begin(delivery::HealthState::low_stock, "王者荣耀点卡100元", "店铺提醒--王者荣耀点卡100元--库存只剩2个");
    health.end(delivery::HealthState::low_stock, "王者荣耀点卡100元", "店铺提醒--王者荣耀点卡100元--库存已补充到9个");
  }
}
BENCHMARK(BM_HealthStateToldWhileTheWebhookHangs)
    ->ArgName("hanging_webhook")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
