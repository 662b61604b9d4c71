#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/face/button_skin.h"
#include "app/face/song_font.h"

using namespace varnel;
using app::Rgb;

namespace {

QRgb rgb(Rgb c) { return app::to_argb(c, 255); }

// Where two pictures of the same button differ clearly: the caption's ink and its shadow.
bool inked(const QImage& with, const QImage& without, int x, int y) {
  const QRgb a = with.pixel(x, y);
  const QRgb b = without.pixel(x, y);
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 24;
}

QRect ink_box(const QImage& with, const QImage& without, int from_x = 0, int to_x = -1) {
  if (to_x < 0) to_x = with.width() - 1;
  QRect box;
  for (int y = 0; y < with.height(); ++y)
    for (int x = from_x; x <= to_x; ++x)
      if (inked(with, without, x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

// The height of the rightmost run of inked columns: the last glyph, or the last dot of an ellipsis.
int last_glyph_height(const QImage& with, const QImage& without) {
  const QRect all = ink_box(with, without);
  int left = all.right();
  while (left > all.left() && ink_box(with, without, left - 1, left - 1).isValid()) --left;
  return ink_box(with, without, left, all.right()).height();
}

class ButtonSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.resize(300, 120);
    button_ = new QPushButton(QStringLiteral("首  页"), &host_);
    button_->setObjectName(QStringLiteral("测试按钮"));
    button_->setGeometry(10, 10, 110, 30);
    host_.show();
    host_.activateWindow();  // a click gives the button the focus only in the active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host_));
    QTest::mouseMove(&host_, QPoint(250, 100));  // the mouse starts away from the button
    ASSERT_TRUE(skin_.skin(button_));
  }
  QImage grab() { return button_->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QImage grab_with(int style, const QString& caption) {
    skin_.set_color_style(style);
    button_->setText(caption);
    return grab();
  }
  // Each call moves to another point, so every call is a move.
  void hover() { QTest::mouseMove(button_, QPoint(50 + (moves_++ % 2), 15)); }

  const QColor face_{0x12, 0x34, 0x56};
  QWidget host_;
  QPushButton* button_ = nullptr;
  int moves_ = 0;
  app::ButtonSkin skin_{app::song_font(12, QFont::Normal), face_};
};

TEST(ArgbTest, AlphaRedGreenBlueFromTheHighByteDown) {
  const struct {
    Rgb colour;
    std::uint8_t alpha;
    std::uint32_t argb;
  } cases[] = {{{255, 0, 255}, 255, 0xFFFF00FFu},
               {{1, 2, 3}, 0x80, 0x80010203u},
               {{0, 0, 0}, 0, 0u},
               {{255, 255, 255}, 0, 0x00FFFFFFu}};
  for (const auto& c : cases) EXPECT_EQ(app::to_argb(c.colour, c.alpha), c.argb) << std::hex << c.argb;
}

TEST_F(ButtonSkinTest, GradientEndsOfEachStyleInNormalAndHotState) {
  const struct {
    int style;
    bool hot;
  } cases[] = {{1, false}, {1, true}, {2, false}, {2, true}, {5, false}, {5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style << (c.hot ? " hot" : " normal"));
    skin_.set_color_style(c.style);
    if (c.hot) hover();
    ASSERT_EQ(skin_.draw_state(), c.hot ? app::kStateHot : app::kStateNormal);
    const auto& set = c.hot ? app::colour_style(c.style).hot : app::colour_style(c.style).normal;
    const QImage img = grab();
    const int h = img.height();
    // Where the halves meet, each half shows its end colour exactly (column 3: inside the frame, left of the
    // caption).
    EXPECT_EQ(img.pixel(3, h / 2 - 1), rgb(set[1]));
    EXPECT_EQ(img.pixel(3, h / 2), rgb(set[2]));
    // Next to the frame, the outer ends: within one gradient step of the first and the last colour.
    auto near = [h](QRgb seen, Rgb end, Rgb other) {
      const int step = std::max({std::abs(end.red - other.red), std::abs(end.green - other.green),
                                 std::abs(end.blue - other.blue)}) /
                           (h / 2 - 1) +
                       1;
      return std::abs(qRed(seen) - end.red) <= step && std::abs(qGreen(seen) - end.green) <= step &&
             std::abs(qBlue(seen) - end.blue) <= step;
    };
    EXPECT_TRUE(near(img.pixel(3, 1), set[0], set[1])) << std::hex << img.pixel(3, 1);
    EXPECT_TRUE(near(img.pixel(3, h - 2), set[3], set[2])) << std::hex << img.pixel(3, h - 2);
    // One row per colour: the gradient is vertical.
    for (int y = 2; y < h - 2; ++y) EXPECT_EQ(img.pixel(3, y), img.pixel(img.width() - 4, y)) << y;
    QTest::mouseMove(&host_, QPoint(250, 100));
  }
}

TEST_F(ButtonSkinTest, FrameAndClippedCornersOfEachStyle) {
  for (int style : {1, 2, 5}) {
    SCOPED_TRACE(style);
    const QImage img = grab_with(style, QString());
    const QRgb frame = rgb(app::colour_style(style).frame);
    const int r = img.width() - 1;
    const int b = img.height() - 1;
    const struct { int x, y, dx, dy; } corners[] = {{0, 0, 1, 1}, {r, 0, -1, 1}, {0, b, 1, -1}, {r, b, -1, -1}};
    for (const auto& c : corners) {
      SCOPED_TRACE(::testing::Message() << "corner " << c.x << "," << c.y);
      EXPECT_EQ(img.pixel(c.x, c.y), face_.rgb());
      EXPECT_EQ(img.pixel(c.x + c.dx, c.y), face_.rgb());
      EXPECT_EQ(img.pixel(c.x, c.y + c.dy), face_.rgb());
      EXPECT_EQ(img.pixel(c.x + c.dx, c.y + c.dy), frame);
      EXPECT_EQ(img.pixel(c.x + 2 * c.dx, c.y), frame);
      EXPECT_EQ(img.pixel(c.x, c.y + 2 * c.dy), frame);
    }
    for (int x = 2; x < r - 1; ++x) {
      EXPECT_EQ(img.pixel(x, 0), frame) << x;
      EXPECT_EQ(img.pixel(x, b), frame) << x;
    }
    for (int y = 2; y < b - 1; ++y) {
      EXPECT_EQ(img.pixel(0, y), frame) << y;
      EXPECT_EQ(img.pixel(r, y), frame) << y;
    }
  }
}

TEST_F(ButtonSkinTest, PressedCaptionMovesOnePixelDownAndRight) {
  hover();
  const QImage hot = grab_with(1, QStringLiteral("卡 密 管 理"));
  const QImage hot_empty = grab_with(1, QString());
  button_->setText(QStringLiteral("卡 密 管 理"));
  QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(50, 15));
  ASSERT_EQ(skin_.draw_state(), app::kStatePressed);
  const QImage pressed = grab();
  button_->setText(QString());
  const QImage pressed_empty = grab();
  QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(50, 15));

  EXPECT_EQ(hot_empty, pressed_empty);  // both states use the hot colours; only the caption moves
  const QRect at_rest = ink_box(hot, hot_empty);
  ASSERT_TRUE(at_rest.isValid());
  EXPECT_EQ(ink_box(pressed, pressed_empty), at_rest.translated(1, 1));
}

TEST_F(ButtonSkinTest, EmptyCaptionShowsOnlyGradientsFrameAndCorners) {
  for (int style : {1, 2, 5}) {
    const QImage img = grab_with(style, QString());
    for (int y = 2; y < img.height() - 2; ++y)
      for (int x = 1; x < img.width() - 1; ++x) ASSERT_EQ(img.pixel(x, y), img.pixel(1, y)) << x << "," << y;
  }
}

TEST_F(ButtonSkinTest, ACaptionTooLongForTheButtonEndsInAnEllipsis) {
  button_->resize(64, 30);
  const QImage empty = grab_with(1, QString());
  const struct {
    const char* caption;
    bool elided;
  } cases[] = {{"卡密", false}, {"卡密管理卡密管理卡密管理", true}, {"Varnel automatic delivery", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    const QImage img = grab_with(1, QString::fromUtf8(c.caption));
    const QRect ink = ink_box(img, empty);
    ASSERT_TRUE(ink.isValid());
    EXPECT_GE(ink.left(), 2);  // nothing spills over the frame
    EXPECT_LE(ink.right(), img.width() - 2);
    // The last thing drawn is a dot of the ellipsis, or a whole glyph.
    const int last = last_glyph_height(img, empty);
    if (c.elided)
      EXPECT_LE(last, 3);
    else
      EXPECT_GE(last, 8);
  }
}

TEST_F(ButtonSkinTest, StyleNumbersOutsideTheTablePaintAsStyle1) {
  const QImage style1 = grab_with(1, QStringLiteral("首  页"));
  ASSERT_NE(style1, grab_with(2, QStringLiteral("首  页")));
  for (int style : {0, 8, -1, 3, 4, 6, 7, 100}) EXPECT_EQ(grab_with(style, QStringLiteral("首  页")), style1) << style;
}

TEST_F(ButtonSkinTest, DrawStatesFollowMouseKeyboardFocusAndEnabling) {
  const QImage normal = grab();
  hover();
  const QImage hot = grab();
  ASSERT_NE(normal, hot);
  QTest::mouseMove(&host_, QPoint(250, 100));

  enum class Step { move_in, press, release, move_out, focus_out, disable, enable, space_down, space_up, focus_in };
  const struct {
    Step step;
    int state;
  } script[] = {
      {Step::move_in, app::kStateHot},     {Step::press, app::kStatePressed},      {Step::release, app::kStateHot},
      {Step::move_out, app::kStateNormal}, {Step::move_in, app::kStateHot},        {Step::focus_out, app::kStateNormal},
      {Step::focus_in, app::kStateNormal}, {Step::space_down, app::kStatePressed}, {Step::space_up, app::kStateHot},
      {Step::disable, app::kStateNormal},  {Step::enable, app::kStateEnabled},     {Step::move_in, app::kStateHot},
  };
  int n = 0;
  for (const auto& s : script) {
    SCOPED_TRACE(::testing::Message() << "step " << n++);
    switch (s.step) {
      case Step::move_in:
        hover();
        break;
      case Step::press:
        QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(50, 15));
        break;
      case Step::release:
        QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(50, 15));
        break;
      case Step::move_out:
        QTest::mouseMove(&host_, QPoint(250, 100));
        break;
      case Step::focus_out:
        button_->clearFocus();
        break;
      case Step::focus_in:
        button_->setFocus();
        break;
      case Step::space_down:
        QTest::keyPress(button_, Qt::Key_Space);
        break;
      case Step::space_up:
        QTest::keyRelease(button_, Qt::Key_Space);
        break;
      case Step::disable:
        button_->setEnabled(false);
        break;
      case Step::enable:
        button_->setEnabled(true);
        break;
    }
    EXPECT_EQ(skin_.draw_state(), s.state);
    const bool looks_hot = s.state == app::kStateHot || s.state == app::kStatePressed;
    // Hot and pressed share the hot colours, normal and enabled the normal ones.
    EXPECT_EQ(grab().pixel(3, 15), (looks_hot ? hot : normal).pixel(3, 15));
  }
}

TEST_F(ButtonSkinTest, ResizingResetsTheRoundedRegion) {
  const QSize sizes[] = {{110, 30}, {80, 40}, {40, 12}};
  for (const QSize size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
    button_->resize(size);
    const QRegion mask = button_->mask();
    EXPECT_EQ(mask.boundingRect(), QRect(QPoint(0, 0), size));
    const int r = size.width() - 1;
    const int b = size.height() - 1;
    for (const QPoint out :
         {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(r, 0), QPoint(r - 1, 0), QPoint(r, 1), QPoint(0, b),
          QPoint(1, b), QPoint(0, b - 1), QPoint(r, b), QPoint(r - 1, b), QPoint(r, b - 1)})
      EXPECT_FALSE(mask.contains(out)) << out.x() << "," << out.y();
    for (const QPoint in : {QPoint(1, 1), QPoint(2, 0), QPoint(0, 2), QPoint(r - 1, b - 1), QPoint(r / 2, b / 2)})
      EXPECT_TRUE(mask.contains(in)) << in.x() << "," << in.y();
  }
}

TEST_F(ButtonSkinTest, SkinRefusesWhatIsNotAPushButtonAndASecondLiveButton) {
  QLabel label(QStringLiteral("标签"), &host_);
  auto* other = new QPushButton(QStringLiteral("其他"), &host_);
  other->setGeometry(10, 60, 110, 30);

  app::ButtonSkin fresh(app::song_font(12, QFont::Normal), face_);
  EXPECT_FALSE(fresh.skin(&label));
  EXPECT_FALSE(fresh.skin(nullptr));
  EXPECT_TRUE(label.mask().isEmpty());

  EXPECT_FALSE(skin_.skin(other));  // skin_ still has its live button
  EXPECT_TRUE(other->mask().isEmpty());
  delete button_;
  button_ = nullptr;
  EXPECT_TRUE(skin_.skin(other));  // its button is gone
  EXPECT_FALSE(other->mask().isEmpty());
}

}  // namespace
