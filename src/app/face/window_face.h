#pragma once
// The main window's own frame and face: no system frame, the outline cut from the background picture, the
// face (background, icon, title, credit line) composed once off-screen and copied to the window whenever the
// window needs painting, the caption buttons' pictures, and the title band that moves the window.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRegion>

#include <optional>

class QPushButton;
class QTimer;

namespace varnel::app {

struct FaceArtwork;

inline constexpr int kFaceWidth = 700;
inline constexpr int kFaceHeight = 521;
inline constexpr int kTitleBandHeight = 26;  // the band the background picture paints at the top

// The face in its painting order: the magenta rectangle, the background, the icon, the title, the credit line.
QImage compose_window_face(const FaceArtwork& art);

// The window region: every pixel of the picture whose colour is not RGB(255,0,255), whatever its alpha.
QRegion window_outline(const QImage& picture);

class WindowFace : public QObject {
 public:
  // The window is still hidden; its clock 自绘时钟 shows it at the first tick if nobody has.
  WindowFace(QWidget& window, QPushButton& minimise, QPushButton& close);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void clock_ticked();
  bool drag_title_band(QEvent* event);

  QWidget& window_;
  QImage face_;
  QTimer* clock_;
  std::optional<QPoint> drag_offset_;  // from the window's top left to the pressed point, while dragging
};

}  // namespace varnel::app
