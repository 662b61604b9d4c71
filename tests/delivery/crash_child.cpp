// A delivering program for the crash test: logs in to the simulated marketplace given on the command line,
// drives the simulated IM client in-process and delivers what the sold-items page shows from the run
// directory's database, until nothing is left to deliver. With a step named, it stops there, says "stop"
// on stdout and waits to be killed. Every log line goes to stdout after "log ".
//
// crash_child RUN_DIR HOST SELLER_ID ACCOUNT PASSWORD [STEP]
// crash_child RUN_DIR open_api GATEWAY APP_KEY [STEP]
//   (the open platform: the secrets in RUN_DIR's database, channel = open_api in its data/settings.ini)
// STEP: consigning, posting, consigned or recording.
//
// With data/settings.ini in RUN_DIR, its IM wait and order of the queue hold.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "delivery/delivery_engine.h"
#include "hooked_window_system.h"
#include "im/initialise_im.h"
#include "manual_timers.h"
#include "market/market_login.h"
#include "sandbox/im/sim_im_client.h"

using namespace varnel;

namespace {

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const bool open_api = argc >= 5 && std::string(argv[2]) == "open_api";
  if (argc < (open_api ? 5 : 6)) return 2;
  const int step_arg = open_api ? 5 : 6;
  const std::string run_dir = argv[1];
  const std::map<std::string, delivery::DeliveryStep> steps = {{"consigning", delivery::DeliveryStep::consigning},
                                                               {"posting", delivery::DeliveryStep::posting},
                                                               {"consigned", delivery::DeliveryStep::consigned},
                                                               {"recording", delivery::DeliveryStep::recording}};
  const auto stop_at = argc > step_arg ? steps.find(argv[step_arg]) : steps.end();

  market::Endpoints endpoints;
  Timing timing;
  timing.chat_open_wait_ms = 0;  // the hook below waits until the client has answered each post instead
  timing.http_timeout_ms = 5000;
  if (open_api) {
    endpoints.open_api_gateway = argv[3];
    endpoints.open_api_app_key = argv[4];
  } else {
    endpoints.login_host = endpoints.trade_host = endpoints.logistics_host = argv[2];
    endpoints.scheme = "http";
    endpoints.seller_id = argv[3];
    if (market::market_login(argv[4], argv[5], endpoints, timing) != market::LoginAnswer::accepted) return 3;
  }

  sandbox::SimDesktop desktop;
  sandbox::SimImClient client{desktop, run_dir};
  testing::HookedWindowSystem ws{desktop};
  ws.set_hook([&client](const testing::WsCall& call) {
    if (call.kind == testing::WsCall::post) client.wait_idle();
  });
  client.open_chat_window({{300, 120}, {100, 5}, ""});
  im::ImWindows im_windows;
  if (im::initialise_im(desktop, im_windows, "seller", {}) != im::ImInitOutcome::succeeded) return 4;

  delivery::AppState state;
  state.set_message_template("卡密#帐号:123456789#/#密码:123456789#");
  // The operator's settings when the run directory has them, as the program takes them at start.
  const std::filesystem::path settings = delivery::settings_file(run_dir);
  if (std::filesystem::exists(settings)) {
    const delivery::LoadedDeliverySettings loaded = delivery::load_delivery_settings(settings);
    if (!loaded.error.empty()) return 6;
    state.set_delivery_settings(loaded.settings);
  }
  testing::ManualTimers timers;
  delivery::EngineConfig config{run_dir + "/data/data.mdb", endpoints, timing, text::system_clock(), {}, {}, {}};
  // The open platform is chosen as the program chooses it, by a start.
  if (open_api) config.settings_file = settings;
  if (stop_at != steps.end()) {
    config.on_step = [step = stop_at->second](delivery::DeliveryStep at) {
      if (at != step) return;
      say("stop");
      for (;;) pause();
    };
  }
  delivery::DeliveryEngine engine(
      state, ws, timers, [](const std::string& line) { say("log " + line); }, config);
  engine.set_im(im_windows);
  if (open_api) {
    if (engine.toggle_delivery(false) != delivery::ToggleResult::started) return 7;
    engine.wait_for_workers();
  } else {
    state.running = state.detection_enabled = state.delivery_enabled = true;
  }

  engine.detection_pass();
  // One pass at least, for what an earlier run may have left behind even when nothing is paid.
  int passes = 0;
  do engine.delivery_pass(delivery::PassMode::queue);
  while (engine.queue().size() > 0 && ++passes < 100);
  engine.shutdown();
  return engine.queue().size() == 0 ? 0 : 5;
}
