#include "app/command_line.h"

#include <QDate>
#include <QString>
#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

namespace varnel::app {
namespace {

// What the arguments said, before the rules between them are checked.
struct Parsed {
  CommandLine cl;
  SalesExportRequest export_request;
  bool exporting = false;
  ImportCommand import;
  bool importing = false;
  bool item_given = false;
  bool import_options = false;           // any option that only the import takes
  std::vector<std::string> more_values;  // the values after the first, of an option that takes several
};

bool positive_number(const std::string& text, int& value) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < 1) return false;
  value = n;
  return true;
}

// For an argument form of old that shows a secret to every user of this computer (ps, /proc).
std::string secret_warning(const std::string& old_form, const std::string& new_form) {
  return "varnel: warning: " + old_form +
         " puts a secret into the arguments, where every user of this computer can read them; give " + new_form +
         " and type it on standard input instead. This form is the last release's and goes in the next one.";
}

bool market_login(Parsed& p, const std::string& text) {
  if (text.empty() || text.front() == ':') return false;
  const size_t colon = text.find(':');
  p.cl.market_login = Credentials{text.substr(0, colon), colon == std::string::npos ? "" : text.substr(colon + 1)};
  p.cl.market_password_given = colon != std::string::npos;
  if (p.cl.market_password_given)
    p.cl.warnings.push_back(secret_warning("--market-login ACCOUNT:PASSWORD", "--market-login ACCOUNT"));
  return true;
}

bool set_open_api(Parsed& p, const std::string& app_key) {
  if (p.more_values.size() == 1) return false;
  const bool given = p.more_values.size() == 2;
  p.cl.set_open_api = OpenApiCommand{app_key, given ? p.more_values[0] : "", given ? p.more_values[1] : "", given};
  if (given)
    p.cl.warnings.push_back(secret_warning("--set-open-api APP_KEY APP_SECRET SESSION", "--set-open-api APP_KEY"));
  return true;
}

bool credentials(const std::string& text, std::optional<Credentials>& value) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  value = Credentials{text.substr(0, colon), text.substr(colon + 1)};
  return true;
}

bool iso_day(const std::string& text, std::optional<std::string>& value) {
  value = text;
  return text.size() == 10 && QDate::fromString(QString::fromStdString(text), Qt::ISODate).isValid();
}

// A switch ignores the value it is given; an option with a value refuses one it cannot take. The values after
// the first, of an option that takes several, are in Parsed::more_values; with `more_optional` they are the
// ones up to `more_values` that follow before the next option.
struct Option {
  std::string_view name;
  bool takes_value;
  bool (*take)(Parsed&, const std::string& value);
  size_t more_values = 0;
  bool more_optional = false;
};

// Every option once: its name, whether a value follows, and where it goes.
constexpr Option kOptions[] = {
    {"--help", false, [](Parsed& p, const std::string&) { return p.cl.help = true; }},
    {"-h", false, [](Parsed& p, const std::string&) { return p.cl.help = true; }},
    {"--version", false, [](Parsed& p, const std::string&) { return p.cl.version = true; }},
    {"--run-dir", true, [](Parsed& p, const std::string& v) { return p.cl.run_dir = v, true; }},
    {"--sandbox", false, [](Parsed& p, const std::string&) { return p.cl.sandbox = true; }},
    {"--sandbox-im", false, [](Parsed& p, const std::string&) { return p.cl.sandbox_im = true; }},
    {"--sandbox-api", false, [](Parsed& p, const std::string&) { return p.cl.sandbox_api = true; }},
    {"--sandbox-market", false, [](Parsed& p, const std::string&) { return p.cl.sandbox_market = true; }},
    {"--sandbox-own-button", false, [](Parsed& p, const std::string&) { return p.cl.sandbox_own_button = true; }},
    {"--sandbox-im-faults", true,
     [](Parsed& p, const std::string& v) {
       return (p.cl.sandbox_im_faults = sandbox::parse_im_faults(v)).has_value();
     }},
    {"--sandbox-paid", true,
     [](Parsed& p, const std::string& v) { return positive_number(v, p.cl.traffic.paid_at_start); }},
    {"--sandbox-every", true, [](Parsed& p, const std::string& v) { return positive_number(v, p.cl.traffic.every_s); }},
    {"--sandbox-first-page", true,
     [](Parsed& p, const std::string& v) { return positive_number(v, p.cl.traffic.first_page); }},
    {"--sandbox-session-ends", true,
     [](Parsed& p, const std::string& v) { return positive_number(v, p.cl.traffic.session_ends_s); }},
    {"--sandbox-api-fault", true,
     [](Parsed& p, const std::string& v) {
       p.cl.traffic.api_fault = v;
       return std::ranges::find(kApiFaults, v) != std::end(kApiFaults);
     }},
    {"--autopilot", true, [](Parsed& p, const std::string& v) { return positive_number(v, p.cl.autopilot_orders); }},
    {"--autopilot-timeout", true,
     [](Parsed& p, const std::string& v) { return positive_number(v, p.cl.autopilot_timeout_s); }},
    {"--operator", true,
     [](Parsed& p, const std::string& v) {
       std::optional<Credentials> c;
       if (!credentials(v, c)) return false;
       p.cl.operator_login = *c;
       return true;
     }},
    {"--market-login", true, market_login},
    {"--export-sales", true,
     [](Parsed& p, const std::string& v) { return p.export_request.file = v, p.exporting = true; }},
    {"--from", true, [](Parsed& p, const std::string& v) { return iso_day(v, p.export_request.from); }},
    {"--to", true, [](Parsed& p, const std::string& v) { return iso_day(v, p.export_request.to); }},
    {"--buyer", true, [](Parsed& p, const std::string& v) { return p.export_request.buyer = v, true; }},
    {"--order", true, [](Parsed& p, const std::string& v) { return p.export_request.order = v, true; }},
    {"--import", true, [](Parsed& p, const std::string& v) { return p.import.file = v, p.importing = true; }},
    {"--item", true,
     [](Parsed& p, const std::string& v) { return p.import.item = v, p.import_options = p.item_given = true; }},
    {"--separator", true,
     [](Parsed& p, const std::string& v) { return p.import.separator = v, p.import_options = true; }},
    {"--skip-duplicates", false,
     [](Parsed& p, const std::string&) { return p.import.skip_duplicates = true, p.import_options = true; }},
    {"--keep-duplicates", false,
     [](Parsed& p, const std::string&) { return p.import.skip_duplicates = false, p.import_options = true; }},
    {"--backup", true, [](Parsed& p, const std::string& v) { return p.cl.backup_folder = v, !v.empty(); }},
    {"--set-open-api", true, set_open_api, 2, true},
};

const Option* option_named(std::string_view name) {
  for (const Option& option : kOptions)
    if (option.name == name) return &option;
  return nullptr;
}

// The rules between the options of the window and the sandbox; empty when they hold.
std::string window_mode_conflict(const Parsed& p) {
  const CommandLine& cl = p.cl;
  if (int(cl.sandbox) + int(cl.sandbox_im) + int(cl.sandbox_market) + int(cl.sandbox_api) > 1)
    return "--sandbox, --sandbox-im, --sandbox-market and --sandbox-api exclude each other";
  const bool web_market = cl.sandbox || cl.sandbox_market;
  if ((cl.traffic.first_page > 0 || cl.traffic.session_ends_s > 0) && !web_market)
    return "--sandbox-first-page and --sandbox-session-ends go with --sandbox or --sandbox-market";
  if (cl.traffic.rush() && !web_market && !cl.sandbox_api)
    return "--sandbox-paid and --sandbox-every go with --sandbox, --sandbox-market or --sandbox-api";
  if (!cl.traffic.api_fault.empty() && !cl.sandbox_api) return "--sandbox-api-fault goes with --sandbox-api";
  const bool simulated_im = cl.sandbox || cl.sandbox_im || cl.sandbox_api;
  if (cl.sandbox_own_button && !simulated_im)
    return "--sandbox-own-button goes with --sandbox, --sandbox-im or --sandbox-api";
  if (cl.sandbox_im_faults && !simulated_im)
    return "--sandbox-im-faults goes with --sandbox, --sandbox-im or --sandbox-api";
  return {};
}

// The rules of the commands without a window; empty when they hold.
std::string headless_conflict(const Parsed& p) {
  const CommandLine& cl = p.cl;
  const bool windowed = cl.sandbox || cl.sandbox_im || cl.sandbox_market || cl.sandbox_api || cl.autopilot_orders > 0;
  const SalesExportRequest& e = p.export_request;
  if (cl.backup_folder && (windowed || p.exporting || p.importing || p.import_options))
    return "--backup takes no other option than --run-dir";
  if (cl.set_open_api && (windowed || p.exporting || p.importing || p.import_options || cl.backup_folder))
    return "--set-open-api takes no other option than --run-dir";
  if ((e.from || e.to || e.buyer || e.order) && !p.exporting)
    return "--from, --to, --buyer and --order go with --export-sales";
  if (p.exporting && e.from.has_value() != e.to.has_value()) return "--from and --to go together";
  if (p.exporting && e.buyer && e.order) return "--buyer and --order exclude each other";
  if (p.exporting && windowed) return "--export-sales runs alone";
  if (p.import_options && !p.importing) return "--item, --separator and the duplicates options go with --import";
  if (p.importing && !p.item_given) return "--import needs --item";
  if (p.importing && (windowed || p.exporting)) return "--import runs alone";
  return {};
}

}  // namespace

std::optional<CommandLine> parse_command_line(const std::vector<std::string>& args, std::string& error) {
  Parsed p;
  for (size_t i = 0; i < args.size(); ++i) {
    const Option* option = option_named(args[i]);
    if (!option) {
      error = "unknown option " + args[i];
      return std::nullopt;
    }
    size_t more = option->more_values;
    if (option->more_optional) {
      more = 0;
      while (more < option->more_values && i + 2 + more < args.size() && !args[i + 2 + more].starts_with("--")) ++more;
    }
    const size_t values = option->takes_value ? 1 + more : 0;
    if (i + values >= args.size()) {
      error = args[i] + (values > 1 ? " needs " + std::to_string(values) + " values" : " needs a value");
      return std::nullopt;
    }
    const std::string value = option->takes_value ? args[++i] : std::string();
    p.more_values.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         args.begin() + static_cast<std::ptrdiff_t>(i + more) + 1);
    i += more;
    if (!option->take(p, value)) {
      error = "bad value for " + std::string(option->name) + ": " + value;
      return std::nullopt;
    }
  }
  error = window_mode_conflict(p);
  if (error.empty()) error = headless_conflict(p);
  if (!error.empty()) return std::nullopt;
  if (p.exporting) p.cl.export_sales = std::move(p.export_request);
  if (p.importing) p.cl.import = std::move(p.import);
  return std::move(p.cl);
}

}  // namespace varnel::app
