#pragma once
// Plays the operator through the real windows, for a demo or a smoke test: logs in, logs in to the
// marketplace, initialises the IM client, starts delivery, and after N delivered orders pauses, logs out
// and closes the main window so the exit sequence runs. Every log line also goes to standard output, and
// at the end the longest time the window thread was kept from its events while delivery ran.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

#include "app/command_line.h"

class QWidget;

namespace varnel::app {

class Program;

class Autopilot : public QObject {
  Q_OBJECT
 public:
  // `market_login`: the marketplace account to log in with; none when delivery needs no login (the open
  // platform).
  Autopilot(Program& program, Credentials operator_login, std::optional<Credentials> market_login, int orders,
            int timeout_s);

  // Starts once the login window is shown; the program ends with exit status 0 after N deliveries, 1 when
  // the time-out passed first or a step failed.
  void start();

 private:
  void log_in();
  void log_in_to_market();
  void initialise_im_and_start();
  void order_delivered();
  void finish_run();
  void fail(const std::string& why);
  void click(QWidget* window, const char* name);
  bool fill_in(QWidget* window, const char* name_box, const char* password_box, const Credentials& with);

  Program& program_;
  const Credentials operator_login_;
  const std::optional<Credentials> market_login_;
  const int orders_;
  const int timeout_s_;
  int delivered_ = 0;
  bool finishing_ = false;
  QTimer timeout_;
  // While delivery runs, a tick every few milliseconds: the longest it came late is the window thread's
  // longest stall, reported at the end.
  QTimer tick_;
  QElapsedTimer since_tick_;
  qint64 longest_stall_ms_ = 0;
};

}  // namespace varnel::app
