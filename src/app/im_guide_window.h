#pragma once
// The placement guide: a picture of where the IM chat window and its toolbar must be, shown when the IM
// initialisation failed. It also takes the operator's own picture of the send-to-user button: F8 captures
// the area under the pointer at once, so the operator can point at the IM client's button while this window
// keeps the keyboard (a system-wide key would need a platform hook the program does not have); a click on
// 采集按钮图片 captures after `click_delay`, the time to move the pointer from that button to the IM client's.

#include <QDialog>
#include <QTimer>

#include <chrono>

class QPushButton;

namespace varnel::app {

class ButtonCalibration;

inline constexpr std::chrono::milliseconds kClickCaptureDelay{3000};

class ImGuideWindow : public QDialog {
  Q_OBJECT

 public:
  ImGuideWindow(QWidget* owner, ButtonCalibration& calibration,
                std::chrono::milliseconds click_delay = kClickCaptureDelay);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void capture();

  ButtonCalibration& calibration_;
  QPushButton* capture_button_ = nullptr;
  QTimer click_timer_;
};

}  // namespace varnel::app
