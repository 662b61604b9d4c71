#pragma once
// The crystal-style skin of a push button: a two-part vertical gradient, a one-pixel frame with clipped
// corners, a shadowed caption, and hot and pressed looks, in one of three colour styles. The skin paints the
// button itself (an event filter on it) and follows the mouse, the keyboard focus and the enabled state.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QString>

#include <array>

#include "app/face/argb.h"

class QPushButton;

namespace varnel::app {

struct ColourStyle {
  // Top and bottom of the upper half, then top and bottom of the lower half.
  std::array<Rgb, 4> hot;     // hot and pressed
  std::array<Rgb, 4> normal;  // every other state
  Rgb frame;
  Rgb caption;
};

// Styles 2 (red) and 5 (gold) have colours of their own; any other number is style 1 (blue).
const ColourStyle& colour_style(int number);

// Draw states. Enabling a button sets 3, which paints like 0.
inline constexpr int kStateNormal = 0;
inline constexpr int kStateHot = 1;
inline constexpr int kStatePressed = 2;
inline constexpr int kStateEnabled = 3;

struct ButtonLook {
  int style = 1;
  int state = kStateNormal;
  QString caption;
};

// The skinned button at `size`; `face` is the colour of the clipped corner pixels.
QImage paint_skinned_button(QSize size, const ButtonLook& look, const QFont& font, QColor face);

// The button's window region: its rectangle with the corners rounded by 5 x 5 ellipses.
QRegion rounded_region(QSize size);

class ButtonSkin : public QObject {
 public:
  ButtonSkin(QFont font, QColor face, QObject* parent = nullptr);

  // Takes over a push button; refuses (false, nothing changed) anything that is not a push button, and any
  // button while this skin still has a live one. A skinned button starts in style 1.
  bool skin(QWidget* window);
  void set_color_style(int style);
  int draw_state() const { return state_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void set_state(int state);

  const QFont font_;
  const QColor face_;
  // A QWidget pointer: while the button is being destroyed it is no longer a QPushButton.
  QPointer<QWidget> button_;
  int style_ = 0;
  int state_ = kStateNormal;
  bool focused_ = false;
};

// The skins of the main window's eight buttons, with the font and the button-face colour they share (taken
// when the skins are made).
class ButtonSkins : public QObject {
 public:
  explicit ButtonSkins(QObject* parent);

  // Skins the buttons by their names and gives each its style.
  void skin_buttons(QWidget& window);

 private:
  std::array<ButtonSkin*, 8> skins_;
};

}  // namespace varnel::app
