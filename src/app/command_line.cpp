#include "app/command_line.h"

#include <QDate>
#include <QString>
#include <charconv>

namespace varnel::app {
namespace {

std::optional<int> positive_number(const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

std::optional<Credentials> credentials(const std::string& text) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  return Credentials{text.substr(0, colon), text.substr(colon + 1)};
}

bool iso_day(const std::string& text) {
  return text.size() == 10 && QDate::fromString(QString::fromStdString(text), Qt::ISODate).isValid();
}

}  // namespace

std::optional<CommandLine> parse_command_line(const std::vector<std::string>& args, std::string& error) {
  CommandLine cl;
  SalesExportRequest export_request;
  bool exporting = false;
  ImportCommand import;
  bool importing = false, item_given = false;
  bool import_options = false;  // any option that only the import takes
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      cl.help = true;
      continue;
    }
    if (a == "--version") {
      cl.version = true;
      continue;
    }
    if (a == "--sandbox") {
      cl.sandbox = true;
      continue;
    }
    if (a == "--sandbox-im") {
      cl.sandbox_im = true;
      continue;
    }
    if (a == "--sandbox-own-button") {
      cl.sandbox_own_button = true;
      continue;
    }
    if (a == "--skip-duplicates" || a == "--keep-duplicates") {
      import.skip_duplicates = a == "--skip-duplicates";
      import_options = true;
      continue;
    }
    if (a != "--run-dir" && a != "--autopilot" && a != "--operator" && a != "--market-login" &&
        a != "--autopilot-timeout" && a != "--export-sales" && a != "--from" && a != "--to" && a != "--buyer" &&
        a != "--order" && a != "--import" && a != "--item" && a != "--separator" && a != "--backup" &&
        a != "--sandbox-paid" && a != "--sandbox-every" && a != "--sandbox-first-page" &&
        a != "--sandbox-session-ends") {
      error = "unknown option " + a;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return std::nullopt;
    }
    const std::string& v = args[++i];
    bool ok = true;
    if (a == "--run-dir") {
      cl.run_dir = v;
    } else if (a == "--backup") {
      ok = !v.empty();
      cl.backup_folder = v;
    } else if (a == "--autopilot") {
      auto n = positive_number(v);
      ok = n.has_value();
      cl.autopilot_orders = n.value_or(0);
    } else if (a == "--sandbox-paid" || a == "--sandbox-every" || a == "--sandbox-first-page" ||
               a == "--sandbox-session-ends") {
      auto n = positive_number(v);
      ok = n.has_value();
      (a == "--sandbox-paid"         ? cl.traffic.paid_at_start
       : a == "--sandbox-every"      ? cl.traffic.every_s
       : a == "--sandbox-first-page" ? cl.traffic.first_page
                                     : cl.traffic.session_ends_s) = n.value_or(0);
    } else if (a == "--autopilot-timeout") {
      auto n = positive_number(v);
      ok = n.has_value();
      cl.autopilot_timeout_s = n.value_or(0);
    } else if (a == "--export-sales") {
      export_request.file = v;
      exporting = true;
    } else if (a == "--from" || a == "--to") {
      ok = iso_day(v);
      (a == "--from" ? export_request.from : export_request.to) = v;
    } else if (a == "--buyer") {
      export_request.buyer = v;
    } else if (a == "--order") {
      export_request.order = v;
    } else if (a == "--import") {
      import.file = v;
      importing = true;
    } else if (a == "--item") {
      import.item = v;
      import_options = item_given = true;
    } else if (a == "--separator") {
      import.separator = v;
      import_options = true;
    } else {
      auto c = credentials(v);
      ok = c.has_value();
      if (c && a == "--operator") cl.operator_login = *c;
      if (c && a == "--market-login") cl.market_login = *c;
    }
    if (!ok) {
      error = "bad value for " + a + ": " + v;
      return std::nullopt;
    }
  }
  if (cl.sandbox && cl.sandbox_im) {
    error = "--sandbox and --sandbox-im exclude each other";
    return std::nullopt;
  }
  if ((cl.traffic.rush() || cl.traffic.first_page > 0 || cl.traffic.session_ends_s > 0) && !cl.sandbox) {
    error = "--sandbox-paid, --sandbox-every, --sandbox-first-page and --sandbox-session-ends go with --sandbox";
    return std::nullopt;
  }
  if (cl.sandbox_own_button && !cl.sandbox && !cl.sandbox_im) {
    error = "--sandbox-own-button goes with --sandbox or --sandbox-im";
    return std::nullopt;
  }
  if (cl.backup_folder &&
      (cl.sandbox || cl.sandbox_im || cl.autopilot_orders > 0 || exporting || importing || import_options)) {
    error = "--backup takes no other option than --run-dir";
    return std::nullopt;
  }
  if (cl.autopilot_orders > 0 && !cl.sandbox && !cl.market_login) {
    error = "--autopilot outside --sandbox needs --market-login";
    return std::nullopt;
  }
  const bool export_options = export_request.from || export_request.to || export_request.buyer || export_request.order;
  if (export_options && !exporting) {
    error = "--from, --to, --buyer and --order go with --export-sales";
    return std::nullopt;
  }
  if (exporting) {
    if (export_request.from.has_value() != export_request.to.has_value()) {
      error = "--from and --to go together";
      return std::nullopt;
    }
    if (export_request.buyer && export_request.order) {
      error = "--buyer and --order exclude each other";
      return std::nullopt;
    }
    if (cl.sandbox || cl.sandbox_im || cl.autopilot_orders > 0) {
      error = "--export-sales runs alone";
      return std::nullopt;
    }
    cl.export_sales = std::move(export_request);
  }
  if (import_options && !importing) {
    error = "--item, --separator and the duplicates options go with --import";
    return std::nullopt;
  }
  if (importing) {
    if (!item_given) {
      error = "--import needs --item";
      return std::nullopt;
    }
    if (cl.sandbox || cl.sandbox_im || cl.autopilot_orders > 0 || exporting) {
      error = "--import runs alone";
      return std::nullopt;
    }
    cl.import = std::move(import);
  }
  return cl;
}

}  // namespace varnel::app
