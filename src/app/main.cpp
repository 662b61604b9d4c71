#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/autopilot.h"
#include "app/chinese_qt.h"
#include "app/command_line.h"
#include "app/face/face_artwork.h"
#include "app/headless/headless_backup.h"
#include "app/headless/headless_export.h"
#include "app/headless/headless_import.h"
#include "app/headless/headless_open_api.h"
#include "app/program.h"
#include "app/program_arguments.h"
#include "app/run_dir_lock.h"
#include "app/sandbox_mode.h"
#include "app/secret_input.h"
#include "delivery/channel_choice.h"
#include "delivery/delivery_settings.h"
#include "sandbox/market/market_sandbox.h"
#include "text/utf8_path.h"
#include "ui/dialogs.h"
#ifdef _WIN32
#include "im/win32/win32_window_system.h"
#endif

namespace {

std::string run_directory(const varnel::app::CommandLine& cl) {
  std::filesystem::path dir = cl.run_dir.empty()
                                  ? varnel::text::utf8_path(QCoreApplication::applicationDirPath().toStdString())
                                  : std::filesystem::absolute(varnel::text::utf8_path(cl.run_dir));
  if (cl.run_dir.empty() && (cl.sandbox || cl.sandbox_market)) dir /= "sandbox";
  if (cl.run_dir.empty() && cl.sandbox_api) dir /= "sandbox-api";
  std::string s = varnel::text::path_utf8(dir.lexically_normal());
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The modes without a window end here with their exit status; none for the program with its windows.
std::optional<int> run_without_window(const varnel::app::CommandLine& cl, int argc, char** argv) {
  if (cl.help) {
    std::printf("%s", varnel::app::kHelp);
    return 0;
  }
  if (cl.version) {
    std::printf("%s\n", varnel::app::kVersion);
    return 0;
  }
  if (!cl.export_sales && !cl.import && !cl.backup_folder && !cl.set_open_api) return std::nullopt;
  // The outcome on standard output, a failure on standard error; no window system is needed. The core
  // application object tells the executable's folder, the run directory by default.
  QCoreApplication core(argc, argv);
  const std::string run_dir = run_directory(cl);
  if (cl.export_sales) return varnel::app::run_sales_export(run_dir, *cl.export_sales, std::cout, std::cerr);
  if (cl.import) return varnel::app::run_headless_import(run_dir, *cl.import, std::cout, std::cerr);
  if (cl.set_open_api) return varnel::app::run_set_open_api(run_dir, *cl.set_open_api, std::cin, std::cout, std::cerr);
  return varnel::app::run_headless_backup(run_dir, *cl.backup_folder, varnel::text::local_now(), std::cout, std::cerr);
}

// The simulators of --sandbox, --sandbox-im, --sandbox-market and --sandbox-api, started; none without them, and none
// with `error` set when they cannot start.
std::unique_ptr<varnel::app::SandboxMode> start_sandbox(const varnel::app::CommandLine& cl, const std::string& run_dir,
                                                        std::string& error) {
  using varnel::app::SimulatedMarket;
  if (!cl.sandbox && !cl.sandbox_im && !cl.sandbox_market && !cl.sandbox_api) return nullptr;
  const SimulatedMarket market = cl.sandbox || cl.sandbox_market ? SimulatedMarket::web_pages
                                 : cl.sandbox_api                ? SimulatedMarket::open_api
                                                                 : SimulatedMarket::none;
  auto sandbox = std::make_unique<varnel::app::SandboxMode>(
      varnel::text::utf8_path(run_dir), market, !cl.sandbox_market, cl.traffic,
      cl.sandbox_own_button ? varnel::sandbox::ButtonLook::other_theme : varnel::sandbox::ButtonLook::built_in,
      cl.sandbox_im_faults.value_or(varnel::sandbox::ImFaults{}));
  if (!sandbox->start(error)) return nullptr;
  return sandbox;
}

std::unique_ptr<varnel::app::Autopilot> start_autopilot(const varnel::app::CommandLine& cl,
                                                        varnel::app::Program& program,
                                                        varnel::app::SandboxMode* sandbox) {
  if (cl.autopilot_orders == 0) return nullptr;
  varnel::sandbox::MarketSandbox* market = sandbox ? sandbox->market() : nullptr;
  // The open platform needs no marketplace login.
  std::optional<varnel::app::Credentials> login = cl.market_login;
  if (!login && market) login = varnel::app::Credentials{market->account(), market->password()};
  auto autopilot = std::make_unique<varnel::app::Autopilot>(program, cl.operator_login, login, cl.autopilot_orders,
                                                            cl.autopilot_timeout_s);
  autopilot->start();
  return autopilot;
}

int run_with_windows(const varnel::app::CommandLine& cl, int argc, char** argv) {
  QApplication app(argc, argv);
  app.setWindowIcon(varnel::app::program_icon());
  // A window without a caption of its own shows this name rather than the program file's.
  QCoreApplication::setApplicationName(QStringLiteral("Varnel自动发货"));
  varnel::app::use_chinese_qt(app);
  const std::string run_dir = run_directory(cl);
  // Only the web pages' channel needs a marketplace login: the run directory's settings say which it is.
  const bool simulated_market = cl.sandbox || cl.sandbox_market || cl.sandbox_api;
  if (cl.autopilot_orders > 0 && !simulated_market && !cl.market_login &&
      varnel::delivery::load_channel_kind(varnel::delivery::settings_file(varnel::text::utf8_path(run_dir))).kind ==
          varnel::delivery::ChannelKind::web) {
    std::fprintf(stderr,
                 "varnel: --autopilot on the web pages' channel without the simulated marketplace needs "
                 "--market-login\n");
    return 2;
  }

  // Without an operator no box may wait for a click that never comes: each is written to standard error and
  // ends the run with status 1, whichever window shows it first (the login window's included).
  varnel::ui::OperatorDialogs operator_dialogs;
  varnel::ui::UnattendedDialogs unattended_dialogs(
      [](const std::string&) { QTimer::singleShot(0, [] { QCoreApplication::exit(1); }); });
  varnel::ui::Dialogs& dialogs =
      cl.autopilot_orders > 0 ? static_cast<varnel::ui::Dialogs&>(unattended_dialogs) : operator_dialogs;

  // One program per run directory, from the login window on. The sandbox makes its folder on first use; a run
  // directory where no lock file can be made cannot hold a database that opens either, so the login window
  // tells the rest.
  if (cl.sandbox || cl.sandbox_im || cl.sandbox_market || cl.sandbox_api) {
    std::error_code ec;
    std::filesystem::create_directories(varnel::text::utf8_path(run_dir), ec);
  }
  varnel::app::RunDirLock lock(run_dir);
  if (lock.acquire() == varnel::app::RunDirLockState::held_elsewhere) {
    dialogs.report(nullptr, "程序已经在运行!");
    return 1;
  }

#ifdef _WIN32
  // The IM client runs on this desktop.
  varnel::im::win32::Win32WindowSystem platform_desktop;
#else
  // Off Windows there is no IM client to drive but the simulated one; an empty desktop finds nothing.
  varnel::sandbox::SimDesktop platform_desktop;
#endif
  std::string error;
  const std::unique_ptr<varnel::app::SandboxMode> sandbox = start_sandbox(cl, run_dir, error);
  if (!error.empty()) {
    std::fprintf(stderr, "varnel: sandbox: %s\n", error.c_str());
    return 1;
  }
  varnel::im::WindowSystem* simulated_desktop = sandbox ? sandbox->desktop() : nullptr;
  varnel::app::Program program(run_dir, varnel::text::system_clock(), varnel::Timing{},
                               simulated_desktop ? *simulated_desktop : platform_desktop, dialogs);
  if (sandbox) program.context().market_login_hint = sandbox->market_login_hint();
  if (lock.took_over()) program.context().log.log(varnel::app::kLockTakenOver);
  program.show_login();
  const std::unique_ptr<varnel::app::Autopilot> autopilot = start_autopilot(cl, program, sandbox.get());
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments are checked before any window system is needed, so a mistake is told on any terminal.
  const std::vector<std::string> args = varnel::app::program_arguments(argc, argv);
  std::string error;
  const std::optional<varnel::app::CommandLine> cl = varnel::app::parse_command_line(args, error);
  if (!cl) {
    std::fprintf(stderr, "varnel: %s\n%s", error.c_str(), varnel::app::kUsage);
    return 2;
  }
  for (const std::string& warning : cl->warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  if (const std::optional<int> status = run_without_window(*cl, argc, argv)) return *status;
  varnel::app::CommandLine windowed = *cl;
  if (windowed.market_login && !windowed.market_password_given) {
    const std::optional<std::string> password = varnel::app::read_secret_line(std::cin, "淘宝密码: ");
    if (!password) {
      std::fprintf(stderr, "varnel: --market-login ACCOUNT reads the password from standard input\n");
      return 2;
    }
    windowed.market_login->password = *password;
  }
  return run_with_windows(windowed, argc, argv);
}
