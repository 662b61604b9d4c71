#include "app/face/button_skin.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>

#include <cmath>

#include "app/face/song_font.h"

namespace varnel::app {
namespace {

constexpr ColourStyle kBlue{{{{251, 250, 255}, {234, 248, 255}, {201, 228, 237}, {228, 242, 255}}},
                            {{{212, 242, 250}, {82, 214, 252}, {60, 109, 237}, {61, 191, 243}}},
                            {26, 138, 214},
                            {0, 0, 102}};
constexpr ColourStyle kRed{{{{247, 239, 239}, {235, 214, 214}, {226, 182, 182}, {234, 202, 202}}},
                           {{{249, 205, 205}, {240, 142, 142}, {203, 57, 57}, {227, 148, 148}}},
                           {204, 62, 62},
                           {251, 3, 4}};
constexpr ColourStyle kGold{{{{247, 244, 239}, {235, 229, 214}, {226, 215, 182}, {235, 228, 205}}},
                            {{{250, 241, 214}, {240, 216, 142}, {203, 166, 57}, {227, 207, 148}}},
                            {204, 168, 62},
                            {255, 102, 0}};

QRgb opaque(Rgb c) { return to_argb(c, 255); }

// Rows [top, bottom) from `from` on the first row to `to` on the last.
void fill_gradient(QImage& image, int top, int bottom, Rgb from, Rgb to) {
  const int rows = bottom - top;
  for (int i = 0; i < rows; ++i) {
    const double t = rows > 1 ? double(i) / (rows - 1) : 0.0;
    auto mix = [t](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(std::lround(a + (b - a) * t)); };
    const QRgb colour = opaque({mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)});
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(top + i));
    std::fill(row, row + image.width(), colour);
  }
}

// The corner pixel and its two neighbours along the edges take the face colour, the one diagonally inside the
// frame colour.
void clip_corners(QImage& image, QRgb face, QRgb frame) {
  const int r = image.width() - 1;
  const int b = image.height() - 1;
  const struct { int x, y, dx, dy; } corners[] = {{0, 0, 1, 1}, {r, 0, -1, 1}, {0, b, 1, -1}, {r, b, -1, -1}};
  for (const auto& c : corners) {
    image.setPixel(c.x, c.y, face);
    image.setPixel(c.x + c.dx, c.y, face);
    image.setPixel(c.x, c.y + c.dy, face);
    image.setPixel(c.x + c.dx, c.y + c.dy, frame);
  }
}

}  // namespace

const ColourStyle& colour_style(int number) {
  switch (number) {
    case 2:
      return kRed;
    case 5:
      return kGold;
    default:
      return kBlue;
  }
}

QImage paint_skinned_button(QSize size, const ButtonLook& look, const QFont& font, QColor face) {
  const int w = size.width();
  const int h = size.height();
  QImage image(size, QImage::Format_RGB32);
  if (w < 2 || h < 2) {
    image.fill(face);
    return image;
  }
  const ColourStyle& style = colour_style(look.style);
  const bool hot = look.state == kStateHot || look.state == kStatePressed;
  const std::array<Rgb, 4>& set = hot ? style.hot : style.normal;
  fill_gradient(image, 0, h / 2, set[0], set[1]);
  fill_gradient(image, h / 2, h, set[2], set[3]);

  QPainter p(&image);
  p.setPen(QColor::fromRgba(opaque(style.frame)));
  p.drawRect(0, 0, w - 1, h - 1);
  if (!look.caption.isEmpty()) {
    p.setFont(font);
    const QPoint pressed = look.state == kStatePressed ? QPoint(1, 1) : QPoint(0, 0);
    const QRect shadow = QRect(QPoint(3, 3), QPoint(w - 2, h - 2)).translated(pressed);
    const QString text = QFontMetrics(font).elidedText(look.caption, Qt::ElideRight, shadow.width());
    p.setPen(QColor::fromRgba(opaque(style.hot[0])));
    p.drawText(shadow, Qt::AlignCenter | Qt::TextSingleLine, text);
    p.setPen(QColor::fromRgba(opaque(style.caption)));
    p.drawText(shadow.translated(-1, -1), Qt::AlignCenter | Qt::TextSingleLine, text);
  }
  p.end();
  clip_corners(image, face.rgb(), opaque(style.frame));
  return image;
}

QRegion rounded_region(QSize size) {
  const int w = size.width();
  const int h = size.height();
  QRegion region(0, 0, w, h);
  // What a 5 x 5 corner ellipse leaves out at this size: the corner pixel and its two neighbours.
  for (const QPoint corner : {QPoint(0, 0), QPoint(w - 2, 0), QPoint(0, h - 1), QPoint(w - 2, h - 1)})
    region -= QRegion(corner.x(), corner.y(), 2, 1);
  for (const QPoint corner : {QPoint(0, 1), QPoint(w - 1, 1), QPoint(0, h - 2), QPoint(w - 1, h - 2)})
    region -= QRegion(corner.x(), corner.y(), 1, 1);
  return region;
}

ButtonSkin::ButtonSkin(QFont font, QColor face, QObject* parent)
    : QObject(parent), font_(std::move(font)), face_(face) {}

bool ButtonSkin::skin(QWidget* window) {
  auto* button = qobject_cast<QPushButton*>(window);
  if (button_ || !button) return false;
  button_ = button;
  button->setMask(rounded_region(button->size()));
  button->setMouseTracking(true);  // moves over the button arrive without a held mouse button
  button->installEventFilter(this);
  set_color_style(0);
  return true;
}

void ButtonSkin::set_color_style(int style) {
  style_ = style;
  if (button_) button_->update();
}

void ButtonSkin::set_state(int state) {
  state_ = state;
  button_->update();
}

bool ButtonSkin::eventFilter(QObject* watched, QEvent* event) {
  if (!button_ || watched != button_) return false;
  auto left_button = [event] { return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton; };
  auto space = [event] {
    auto* key = static_cast<QKeyEvent*>(event);
    return key->key() == Qt::Key_Space && !key->isAutoRepeat();
  };
  switch (event->type()) {
    case QEvent::Paint: {
      QPainter p(button_);
      const QString caption = static_cast<QPushButton*>(button_.data())->text();
      p.drawImage(0, 0, paint_skinned_button(button_->size(), {style_, state_, caption}, font_, face_));
      return true;
    }
    case QEvent::Resize:
      button_->setMask(rounded_region(static_cast<QResizeEvent*>(event)->size()));
      break;
    case QEvent::FocusIn:
      focused_ = true;
      if (state_ == kStatePressed) set_state(kStateHot);
      break;
    case QEvent::FocusOut:
      focused_ = false;
      if (state_ == kStateHot) set_state(kStateNormal);
      break;
    case QEvent::EnabledChange:
      set_state(button_->isEnabled() ? kStateEnabled : kStateNormal);
      break;
    case QEvent::Enter:
    case QEvent::MouseMove:
      if (state_ != kStateHot && state_ != kStatePressed) set_state(kStateHot);
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:  // the second press of a double click presses the button too
      if (left_button()) set_state(kStatePressed);
      break;
    case QEvent::MouseButtonRelease:
      if (left_button()) set_state(state_ == kStatePressed ? kStateHot : kStateNormal);
      break;
    case QEvent::Leave:
      set_state(kStateNormal);
      break;
    case QEvent::KeyPress:
      if (space()) set_state(kStatePressed);
      break;
    case QEvent::KeyRelease:
      if (space()) set_state(focused_ ? kStateHot : kStateNormal);
      break;
    default:
      break;
  }
  return false;
}

ButtonSkins::ButtonSkins(QObject* parent) : QObject(parent) {
  const QFont font = song_font(12, QFont::Normal);
  const QColor face = QGuiApplication::palette().color(QPalette::Button);
  for (ButtonSkin*& s : skins_) s = new ButtonSkin(font, face, this);
}

void ButtonSkins::skin_buttons(QWidget& window) {
  const struct {
    const char* button;
    int style;
  } table[] = {{"登陆淘宝按钮", 2}, {"初始化旺旺按钮", 5}, {"登陆淘宝注消按钮", 2}, {"首页按钮", 1},
               {"出售记录按钮", 1}, {"卡密管理按钮", 1},   {"黑名单按钮", 1},       {"系统管理按钮", 1}};
  for (std::size_t i = 0; i < skins_.size(); ++i)
    skins_[i]->skin(window.findChild<QPushButton*>(QString::fromUtf8(table[i].button)));
  for (std::size_t i = 0; i < skins_.size(); ++i) skins_[i]->set_color_style(table[i].style);
}

}  // namespace varnel::app
