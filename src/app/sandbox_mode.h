#pragma once
// The sandbox mode: the program against the simulated marketplace (on 127.0.0.1) and the simulated IM
// client with its visible view, or either alone, in a run directory of its own, so the operator's real data is
// never touched.

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "sandbox/demo/demo_shop.h"
#include "sandbox/im/sim_chat_window.h"
#include "sandbox/im/sim_desktop.h"
#include "sandbox/im/sim_im_faults.h"

namespace varnel::sandbox::open_api {
class OpenApiSandbox;
}

namespace varnel::sandbox {
class MarketSandbox;
class SimImClient;
class SimImView;
}  // namespace varnel::sandbox

class QPushButton;

namespace varnel::app {

inline constexpr int kSandboxOrderIntervalMs = 20000;

// Which marketplace the sandbox simulates: none (--sandbox-im: the run directory's own), the seller's web pages
// (--sandbox, --sandbox-market), or the open platform (--sandbox-api, which also makes it the run directory's
// channel). The IM client is simulated too, except with --sandbox-market (the desktop's own).
enum class SimulatedMarket { none, web_pages, open_api };

class SandboxMode : public QObject {
  Q_OBJECT
 public:
  // `button_look` is how the simulated client draws its send-to-user button, `im_faults` what goes wrong in it.
  SandboxMode(std::filesystem::path run_dir, SimulatedMarket market, bool simulates_im_client,
              SandboxTraffic traffic = {}, sandbox::ButtonLook button_look = sandbox::ButtonLook::built_in,
              const sandbox::ImFaults& im_faults = {});
  // Prints how fast the marketplace's orders were shipped, when any were.
  ~SandboxMode() override;

  // Seeds the run directory on first use, starts the simulators and shows the IM client's view.
  bool start(std::string& error);

  // The simulated desktop, where the simulated IM client runs; none when the IM client is not simulated.
  im::WindowSystem* desktop() { return simulates_im_client_ ? &desktop_ : nullptr; }
  sandbox::MarketSandbox* market() { return market_.get(); }
  sandbox::open_api::OpenApiSandbox* open_platform() { return platform_.get(); }
  // The line for the marketplace login window: the sandbox's account and password.
  std::string market_login_hint() const;

 private:
  bool start_market(std::string& error);
  // The simulated open platform, set up as the run directory's channel.
  bool start_open_platform(std::string& error);
  void place_next_order();
  void place(const sandbox::DemoOrder& order);
  // --sandbox-api-fault about one trade (the first paid): its shipment silent, or its id unreadable.
  void misbehave_about(const std::string& tid);
  // The simulated IM client with its chat window and its view.
  void start_im_client();
  // Its view was closed: the client ends, and the simulated desktop offers to start it again.
  void im_client_closed();

  const std::filesystem::path run_dir_;
  const SimulatedMarket simulated_;
  const bool simulates_im_client_;
  const SandboxTraffic traffic_;
  const sandbox::ButtonLook button_look_;
  const sandbox::ImFaults im_faults_;
  sandbox::SimDesktop desktop_;
  std::unique_ptr<sandbox::MarketSandbox> market_;
  std::unique_ptr<sandbox::open_api::OpenApiSandbox> platform_;
  std::unique_ptr<sandbox::SimImClient> client_;
  std::unique_ptr<sandbox::SimImView> view_;
  std::unique_ptr<QPushButton> launcher_;  // "启动模拟旺旺", shown while the client is not running
  QTimer order_feed_;
  int orders_placed_ = 0;
  int platform_orders_ = 0;  // paid on the simulated open platform
};

}  // namespace varnel::app
