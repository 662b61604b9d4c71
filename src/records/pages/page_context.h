#pragma once
// What a management page is built from: made whole by its owner, nothing filled in afterwards.

#include <functional>
#include <optional>
#include <string>

#include "base/log_sink.h"
#include "base/timing.h"
#include "delivery/app_state.h"
#include "im/cancel_token.h"
#include "im/im_windows.h"
#include "im/window_system.h"
#include "store/db_connection.h"
#include "text/date_text.h"
#include "ui/dialogs.h"

namespace varnel::alerts {
class AlertDispatcher;
struct AlertSettings;
}  // namespace varnel::alerts

namespace varnel::records {

// The IM client, for a page that sends a buyer a message as a delivery does.
struct ImAccess {
  im::WindowSystem& window_system;
  std::function<im::ImWindows()> windows;  // of the last initialisation; empty ones before any
  Timing timing;
  const im::CancelToken& waits;  // ended at exit
};

// The alerts of the shop's health, owned by the main window.
struct AlertsAccess {
  // Where alerts go out; none before the database is open and after exit (saved settings then apply from
  // the next start, and no test can be sent).
  std::function<alerts::AlertDispatcher*()> dispatcher;
  // Told of [alerts] settings just saved (their low-stock threshold counts at once).
  std::function<void(const alerts::AlertSettings&)> saved;
};

struct PageContext {
  // The window thread's connection; work on another thread opens its own on `database_path`. Each list
  // keeps its own recordset on it, so that one list's page size is not another's.
  store::DbConnection& db;
  std::string database_path;
  delivery::AppState& state;
  LogSink log;  // a line of the operation log
  std::string run_dir;
  ui::Dialogs& dialogs;
  text::Clock clock;           // the time stamped on what a page adds
  std::optional<ImAccess> im;  // none: no IM client on this desktop
  // Below this many unused keys an item is low on stock (0: never), as the shop's health counts it.
  std::function<int()> low_stock_threshold;
  AlertsAccess alerts;
};

}  // namespace varnel::records
