#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sandbox/im/sim_im_faults.h"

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

// `--set-open-api APP_KEY`: the open platform's set-up without a window; the secret and the session come on
// standard input unless the arguments of old gave them.
struct OpenApiCommand {
  std::string app_key;
  std::string app_secret;
  std::string session;
  bool secrets_given = false;
};

// The orders the simulated marketplace receives: the demo's by default, or a rush for measuring speed.
struct SandboxTraffic {
  int paid_at_start = -1;  // --sandbox-paid N: N rush orders already paid at start (a rush has none by default)
  int every_s = 0;         // --sandbox-every S: a rush order every S seconds; 0: a demo order every 20 s
  int first_page = 0;      // --sandbox-first-page N: the sold-items page lists the N newest paid orders; 0: all
  int session_ends_s = 0;  // --sandbox-session-ends S: S seconds after start every marketplace login ends; 0: never
  // --sandbox-api-fault NAME: the simulated open platform misbehaves from the start (kApiFaults); empty: never
  std::string api_fault;
  bool rush() const { return paid_at_start >= 0 || every_s > 0; }
};

inline constexpr const char* kApiFaults[] = {"silent-shipping", "endless-listing", "bad-trade", "lasting-refusal"};

struct CommandLine {
  std::string run_dir;              // empty: the folder of the executable (with --sandbox: its sandbox/ folder)
  bool sandbox = false;             // simulated marketplace and IM client
  bool sandbox_im = false;          // simulated IM client only
  bool sandbox_api = false;         // simulated open platform (as the delivery channel) and IM client
  bool sandbox_market = false;      // simulated marketplace only: the IM client is the desktop's own
  bool sandbox_own_button = false;  // the simulated IM client draws its button unlike the built-in picture
  std::optional<sandbox::ImFaults> sandbox_im_faults;  // --sandbox-im-faults: what goes wrong in the simulated client
  SandboxTraffic traffic;
  int autopilot_orders = 0;  // 0: no autopilot
  Credentials operator_login{"admin", "888"};
  std::optional<Credentials> market_login;  // none: the sandbox's account
  bool market_password_given = false;       // else it comes on standard input
  int autopilot_timeout_s = 600;
  std::optional<SalesExportRequest> export_sales;
  std::optional<ImportCommand> import;
  std::optional<std::string> backup_folder;  // back up the database into this folder and end, without windows
  std::optional<OpenApiCommand> set_open_api;
  bool help = false;     // --help, -h: what each mode does, and nothing else
  bool version = false;  // --version
  // For standard error: the argument forms that put a secret where every user can read it.
  std::vector<std::string> warnings;
};

inline constexpr const char* kVersion = "varnel 1.0";

inline constexpr const char* kUsage =
    "usage: varnel [--run-dir DIR] [--sandbox | --sandbox-im | --sandbox-market | --sandbox-api]\n"
    "              [--sandbox-own-button] [--sandbox-im-faults misclick=P,no_dialog=P,wrong_chat=P,switch=P]\n"
    "              [--sandbox-paid N] [--sandbox-every SECONDS] [--sandbox-first-page N]\n"
    "              [--sandbox-session-ends SECONDS]\n"
    "              [--autopilot N [--operator NAME:PASSWORD] [--market-login ACCOUNT]\n"
    "               [--autopilot-timeout SECONDS]]\n"
    "       varnel [--run-dir DIR] --export-sales FILE [--from YYYY-MM-DD --to YYYY-MM-DD]\n"
    "              [--buyer NICK | --order NUMBER]\n"
    "       varnel [--run-dir DIR] --import FILE --item NAME [--separator SEP]\n"
    "              [--skip-duplicates | --keep-duplicates]\n"
    "       varnel [--run-dir DIR] --backup FOLDER\n"
    "       varnel [--run-dir DIR] --set-open-api APP_KEY\n"
    "       varnel --help | --version\n";

inline constexpr const char* kHelp =
    "Varnel automatic delivery: delivers the paid orders of a Taobao shop's card keys through AliWangwang.\n"
    "\n"
    "usage: varnel [--run-dir DIR]\n"
    "  The program with its windows. DIR holds data/ (the encrypted database, settings.ini, endpoints.ini);\n"
    "  by default the executable's folder.\n"
    "\n"
    "       varnel --sandbox [--sandbox-own-button] [--sandbox-paid N] [--sandbox-every SECONDS]\n"
    "              [--sandbox-first-page N] [--sandbox-session-ends SECONDS]\n"
    "  Against the simulated marketplace and IM client, in DIR/sandbox (seeded with demo data).\n"
    "  --sandbox-im simulates only the IM client, --sandbox-market only the marketplace (the IM client is the\n"
    "  desktop's own; the same run directory, the same demo data), --sandbox-api the open platform (in\n"
    "  DIR/sandbox-api, which then delivers through it) and the IM client. --autopilot N [--operator NAME:PASSWORD]\n"
    "  [--market-login ACCOUNT] [--autopilot-timeout SECONDS] plays the operator until N orders\n"
    "  are delivered, then exits (0, or 1 on time-out). The marketplace password is read from standard input.\n"
    "  --sandbox-api-fault silent-shipping | endless-listing | bad-trade | lasting-refusal: the simulated open\n"
    "  platform misbehaves so.\n"
    "  --sandbox-im-faults misclick=P,no_dialog=P,wrong_chat=P,switch=P[,seed=N] (with --sandbox, --sandbox-im or\n"
    "  --sandbox-api) makes the simulated IM client fail at random, each with its probability P from 0 to 1: the\n"
    "  click misses the send-to-user button, its dialog does not appear, the nick opens another buyer's chat,\n"
    "  another buyer's chat comes in front between opening and typing. The same seed N gives the same faults.\n"
    "\n"
    "       varnel [--run-dir DIR] --export-sales FILE [--from YYYY-MM-DD --to YYYY-MM-DD]\n"
    "              [--buyer NICK | --order NUMBER]\n"
    "  Writes the sales found to FILE (CSV), without a window.\n"
    "\n"
    "       varnel [--run-dir DIR] --import FILE --item NAME [--separator SEP]\n"
    "              [--skip-duplicates | --keep-duplicates]\n"
    "  Stores the card keys of FILE (GBK or UTF-8, one account SEP password a line) under NAME.\n"
    "\n"
    "       varnel [--run-dir DIR] --backup FOLDER\n"
    "  Copies the database into FOLDER's folder of the day and records the backup.\n"
    "\n"
    "       varnel [--run-dir DIR] --set-open-api APP_KEY\n"
    "  Sets up delivery through the open platform: the app key into data/endpoints.ini, the app secret and the\n"
    "  seller's authorisation (the session), read from standard input one a line, into the database, encrypted\n"
    "  for this computer's user (channel = open_api in data/settings.ini uses it).\n"
    "\n"
    "       varnel --help | --version\n"
    "  This text, or the program's version.\n"
    "\n"
    "The commands without a window print the outcome on standard output, a failure on standard error, and\n"
    "exit 0 on success, 1 on failure with nothing changed; a wrong argument exits 2.\n";

// Parses the arguments after the program name; nothing on a bad argument, with `error` set.
std::optional<CommandLine> parse_command_line(const std::vector<std::string>& args, std::string& error);

}  // namespace varnel::app
