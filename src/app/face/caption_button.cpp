#include "app/face/caption_button.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>

namespace varnel::app {

CaptionButton::CaptionButton(QPushButton& button, QImage pictures)
    : QObject(&button), button_(button), pictures_(std::move(pictures)) {
  button_.setAttribute(Qt::WA_Hover);  // a paint on entering and leaving
  button_.setFocusPolicy(Qt::NoFocus);
  button_.setFlat(true);
  button_.installEventFilter(this);
}

bool CaptionButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &button_ || event->type() != QEvent::Paint) return false;
  const int look = button_.isDown() ? 2 : button_.underMouse() ? 1 : 0;
  const int w = button_.width();
  QPainter p(&button_);
  p.drawImage(QPoint(0, 0), pictures_, QRect(look * w, 0, w, button_.height()));
  return true;
}

}  // namespace varnel::app
