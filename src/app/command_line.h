#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varnel::app {

struct Credentials {
  std::string name;
  std::string password;
};

// A sales export run without a window: the search of the sales page, written to `file`.
struct SalesExportRequest {
  std::string file;
  std::optional<std::string> from;  // YYYY-MM-DD, with `to`
  std::optional<std::string> to;
  std::optional<std::string> buyer;  // or `order`, not both
  std::optional<std::string> order;
};

// `--import FILE --item NAME`: the card-key import without a window.
struct ImportCommand {
  std::string file;
  std::string item;
  std::string separator = "@";
  bool skip_duplicates = true;
};

// The orders the simulated marketplace receives: the demo's by default, or a rush for measuring speed.
struct SandboxTraffic {
  int paid_at_start = -1;  // --sandbox-paid N: N rush orders already paid at start (a rush has none by default)
  int every_s = 0;         // --sandbox-every S: a rush order every S seconds; 0: a demo order every 20 s
  int first_page = 0;      // --sandbox-first-page N: the sold-items page lists the N newest paid orders; 0: all
  int session_ends_s = 0;  // --sandbox-session-ends S: S seconds after start every marketplace login ends; 0: never
  bool rush() const { return paid_at_start >= 0 || every_s > 0; }
};

struct CommandLine {
  std::string run_dir;              // empty: the folder of the executable (with --sandbox: its sandbox/ folder)
  bool sandbox = false;             // simulated marketplace and IM client
  bool sandbox_im = false;          // simulated IM client only
  bool sandbox_own_button = false;  // the simulated IM client draws its button unlike the built-in picture
  SandboxTraffic traffic;
  int autopilot_orders = 0;  // 0: no autopilot
  Credentials operator_login{"admin", "888"};
  std::optional<Credentials> market_login;  // none: the sandbox's account
  int autopilot_timeout_s = 600;
  std::optional<SalesExportRequest> export_sales;
  std::optional<ImportCommand> import;
  std::optional<std::string> backup_folder;  // back up the database into this folder and end, without windows
};

inline constexpr const char* kUsage =
    "usage: varnel [--run-dir DIR] [--sandbox | --sandbox-im] [--sandbox-own-button]\n"
    "              [--sandbox-paid N] [--sandbox-every SECONDS] [--sandbox-first-page N]\n"
    "              [--sandbox-session-ends SECONDS]\n"
    "              [--autopilot N [--operator NAME:PASSWORD] [--market-login ACCOUNT:PASSWORD]\n"
    "               [--autopilot-timeout SECONDS]]\n"
    "       varnel [--run-dir DIR] --export-sales FILE [--from YYYY-MM-DD --to YYYY-MM-DD]\n"
    "              [--buyer NICK | --order NUMBER]\n"
    "       varnel [--run-dir DIR] --import FILE --item NAME [--separator SEP]\n"
    "              [--skip-duplicates | --keep-duplicates]\n"
    "       varnel [--run-dir DIR] --backup FOLDER\n";

// Parses the arguments after the program name; nothing on a bad argument, with `error` set.
std::optional<CommandLine> parse_command_line(const std::vector<std::string>& args, std::string& error);

}  // namespace varnel::app
