#pragma once
// What a management page is built from.

#include <functional>
#include <string>

#include "delivery/app_state.h"
#include "im/cancel_token.h"
#include "im/im_windows.h"
#include "im/window_system.h"
#include "store/db_connection.h"
#include "store/db_recordset.h"
#include "text/date_text.h"
#include "text/timing.h"
#include "ui/dialogs.h"

namespace varnel::alerts {
class AlertDispatcher;
struct AlertSettings;
}  // namespace varnel::alerts

namespace varnel::records {

struct PageContext {
  store::DbConnection& db;  // the window thread's connection; work on another thread opens its own
  // The window thread's recordset on `db`, one result at a time. It holds the page size in force, so the
  // card-key list and the sales list share it: whichever started a listing last set it.
  store::DbRecordset& main_rs;
  std::string database_path;  // for such a connection
  delivery::AppState& state;
  std::function<void(const std::string&)> log;  // a line of the operation log
  std::string run_dir;
  ui::Dialogs& dialogs;
  text::Clock clock = text::system_clock();  // the time stamped on what a page adds
  // The IM client, for a page that sends a buyer a message as a delivery does: the desktop it runs on (none:
  // no IM client), the windows of its last initialisation, the waits' lengths, and the token that ends the
  // waits at exit (none: they run their length).
  im::WindowSystem* window_system = nullptr;
  std::function<im::ImWindows()> im_windows = {};
  Timing timing = {};
  const im::CancelToken* waits = nullptr;
  // Below this many unused keys an item is low on stock (0: never), as the shop's health counts it.
  std::function<int()> low_stock_threshold = [] { return 0; };
  // Where alerts go out (none: saved settings apply from the next start, and no test can be sent).
  alerts::AlertDispatcher* alerts = nullptr;
  // Told of [alerts] settings just saved (their low-stock threshold counts at once).
  std::function<void(const alerts::AlertSettings&)> alert_settings_saved = {};
};

}  // namespace varnel::records
