#pragma once
// Taking the operator's own picture of the IM client's send-to-user button from the screen: the area under
// the pointer is captured, shown to the operator for confirmation and stored in the run directory, where
// the next initialisation searches it instead of the built-in picture.

#include <string>

#include "im/initialise_im.h"
#include "im/window_system.h"
#include "ui/dialogs.h"

class QWidget;

namespace varnel::app {

inline constexpr const char* kCalibrationSucceededLog = "旺旺按钮图片采集--成功!";
inline constexpr const char* kCalibrationFailedLog = "旺旺按钮图片采集--失败!";

class ButtonCalibration {
 public:
  ButtonCalibration(im::WindowSystem& ws, std::string run_dir, LogSink log, ui::Dialogs& dialogs);

  // Captures, asks (boxes owned by `parent`), stores; true once the picture is stored. A No stores and logs
  // nothing.
  bool run(QWidget* parent);

 private:
  bool fail(QWidget* parent, const std::string& why);

  im::WindowSystem& ws_;
  std::string run_dir_;
  LogSink log_;
  ui::Dialogs& dialogs_;
};

}  // namespace varnel::app
