#include "app/face/window_face.h"

#include <QFontMetrics>
#include <QList>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "app/face/argb.h"
#include "app/face/caption_button.h"
#include "app/face/face_artwork.h"
#include "app/face/song_font.h"

namespace varnel::app {
namespace {

constexpr Rgb kMagenta{255, 0, 255};
constexpr std::uint32_t kWhite = to_argb({255, 255, 255}, 255);

// Text drawn from its origin point: the point is the top left of the line, not its baseline.
void draw_text_at(QPainter& p, QPoint origin, const QFont& font, const QString& text) {
  p.setFont(font);
  p.setPen(QColor::fromRgba(kWhite));
  p.drawText(QPointF(origin.x(), origin.y() + QFontMetricsF(font).ascent()), text);
}

QImage caption_pictures(const QImage& strip, int row, QSize button) {
  return strip.copy(0, row * button.height(), 3 * button.width(), button.height());
}

}  // namespace

QImage compose_window_face(const FaceArtwork& art) {
  QImage face(kFaceWidth, kFaceHeight, QImage::Format_RGB32);
  face.fill(Qt::black);
  QPainter p(&face);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(0, 0, 390, 133), QColor::fromRgba(to_argb(kMagenta, 255)));
  p.drawImage(QRect(0, 0, kFaceWidth, kFaceHeight), art.background);
  p.drawImage(QRect(4, 5, 18, 18), art.face_icon);
  draw_text_at(p, {22, 8}, song_font(12, QFont::Bold), QStringLiteral("Varnel自动发货"));
  draw_text_at(p, {504, 503}, song_font(12, QFont::Normal), QStringLiteral("© Varnel 工作室  版权所有"));
  return face;
}

QRegion window_outline(const QImage& picture) {
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  // One rectangle per run of kept pixels in a row, in the row-by-row order QRegion::setRects takes.
  QList<QRect> runs;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    auto cut = [row](int x) { return (row[x] & 0x00FFFFFFu) == to_argb(kMagenta, 0); };
    for (int x = 0; x < argb.width();) {
      if (cut(x)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < argb.width() && !cut(x)) ++x;
      runs.append(QRect(start, y, x - start, 1));
    }
  }
  QRegion region;
  region.setRects(runs.constData(), static_cast<int>(runs.size()));
  return region;
}

WindowFace::WindowFace(QWidget& window, QPushButton& minimise, QPushButton& close)
    : QObject(&window), window_(window), clock_(new QTimer(this)) {
  const FaceArtwork art = decode_face_artwork();
  face_ = compose_window_face(art);
  window_.setWindowFlag(Qt::FramelessWindowHint);
  window_.setAttribute(Qt::WA_OpaquePaintEvent);  // the face covers every pixel; nothing to clear first
  window_.setMask(window_outline(art.background));
  new CaptionButton(minimise, caption_pictures(art.caption_buttons, 0, minimise.size()));
  new CaptionButton(close, caption_pictures(art.caption_buttons, 1, close.size()));
  window_.installEventFilter(this);

  clock_->setObjectName(QStringLiteral("自绘时钟"));
  clock_->setInterval(100);
  connect(clock_, &QTimer::timeout, this, &WindowFace::clock_ticked);
  clock_->start();
}

void WindowFace::clock_ticked() {
  // The face never changes once composed, and every exposure repaints it from that composition, so after
  // showing the window the clock has nothing left to do.
  clock_->stop();
  if (!window_.isVisible()) window_.show();
}

bool WindowFace::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  if (event->type() == QEvent::Paint) {
    const QRect area = static_cast<QPaintEvent*>(event)->rect();
    QPainter p(&window_);
    p.drawImage(area, face_, area);
    return true;
  }
  return drag_title_band(event);
}

bool WindowFace::drag_title_band(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() != Qt::LeftButton || press->position().y() >= kTitleBandHeight) return false;
      // The window manager moves the window where it can; elsewhere (no window manager) we move it ourselves.
      if (window_.windowHandle() && window_.windowHandle()->startSystemMove()) return true;
      drag_offset_ = press->globalPosition().toPoint() - window_.pos();
      return true;
    }
    case QEvent::MouseMove:
      if (!drag_offset_) return false;
      window_.move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - *drag_offset_);
      return true;
    case QEvent::MouseButtonRelease:
      if (!drag_offset_) return false;
      drag_offset_.reset();
      return true;
    default:
      return false;
  }
}

}  // namespace varnel::app
