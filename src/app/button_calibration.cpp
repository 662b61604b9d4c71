#include "app/button_calibration.h"

#include "im/button_picture.h"
#include "ui/screen_image.h"

namespace varnel::app {

ButtonCalibration::ButtonCalibration(im::WindowSystem& ws, std::string run_dir, LogSink log, ui::Dialogs& dialogs)
    : ws_(ws), run_dir_(std::move(run_dir)), log_(std::move(log)), dialogs_(dialogs) {}

bool ButtonCalibration::run(QWidget* parent) {
  const im::ScreenPixels shown = im::capture_button_picture(ws_);
  if (shown.pixels.empty()) return fail(parent, "无法读取鼠标指针处的屏幕图片。");
  if (!dialogs_.ask_with_picture(parent,
                                 "左边是鼠标指针处的图片。这是旺旺的\"指定发送\"按钮吗?\n选\"是\"保存为旺旺按钮图片。",
                                 ui::screen_image(shown))) {
    return false;
  }
  if (!im::save_button_picture(run_dir_, shown)) {
    return fail(parent, "无法写入文件 " + im::button_picture_path(run_dir_) + " 。");
  }
  dialogs_.report(parent, "旺旺按钮图片已保存,请重新初始化旺旺!");
  if (log_) log_(kCalibrationSucceededLog);
  return true;
}

bool ButtonCalibration::fail(QWidget* parent, const std::string& why) {
  dialogs_.report(parent, why + "\n旺旺按钮图片采集失败!");
  if (log_) log_(kCalibrationFailedLog);
  return false;
}

}  // namespace varnel::app
