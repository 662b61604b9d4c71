#pragma once
// The click of 初始化旺旺按钮: finds the IM client's windows and tells the operator how it went, through a
// message box, the placement guide window and the status label 主_信息标签.

#include <QObject>

#include <functional>
#include <string>

#include "app/button_calibration.h"
#include "im/im_windows.h"
#include "im/initialise_im.h"
#include "im/window_system.h"
#include "ui/dialogs.h"

class QLabel;
class QPushButton;

namespace varnel::app {

class ImInitController : public QObject {
  Q_OBJECT

 public:
  // The marketplace account name the program is logged in with; empty when logged out.
  using MarketUserFn = std::function<std::string()>;

  // `log` gets the operation log's lines. The button picture searched is the one of `run_dir` when it has
  // one, read anew on every run.
  ImInitController(QPushButton* button, QLabel* status_label, im::WindowSystem& ws, MarketUserFn market_user,
                   LogSink log, ui::Dialogs& dialogs, std::string run_dir, QObject* parent = nullptr);

 public slots:
  void initialise();

 signals:
  // A run that found every window says so once it is over; a failed one hands nothing on, so delivery keeps
  // what the last successful run found (none before the first).
  void windows_found(const varnel::im::ImWindows& windows);

 private:
  void initialise_once();
  void tell_operator(im::ImInitOutcome outcome);

  QPushButton* button_;
  QLabel* status_label_;
  im::WindowSystem& ws_;
  im::ImWindows windows_;
  MarketUserFn market_user_;
  LogSink log_;
  ui::Dialogs& dialogs_;
  std::string run_dir_;
  ButtonCalibration calibration_;
};

}  // namespace varnel::app
