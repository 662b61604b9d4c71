#include <QDate>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "app/chinese_qt.h"
#include "app/face/argb.h"
#include "app/face/button_skin.h"
#include "app/face/face_artwork.h"
#include "app/face/window_face.h"
#include "app_fixture.h"
#include "modal_window.h"
#include "ui/dialogs.h"

using namespace varnel;
using varnel::testing::ProgramTest;

namespace {

constexpr QRgb kMagenta = 0xFFFF00FFu;
constexpr QRgb kWhite = 0xFFFFFFFFu;

bool is_magenta(QRgb c) { return (c & 0x00FFFFFFu) == 0x00FF00FFu; }

// The white pixels inside `area` of the picture.
QRect white_box(const QImage& img, const QRect& area) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (img.pixel(x, y) == kWhite) box |= QRect(x, y, 1, 1);
  return box;
}

// The pixels inside `area` where the face differs from the opaque part of the background picture.
QRect changed_box(const QImage& face, const QImage& picture, const QRect& area) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qAlpha(picture.pixel(x, y)) == 255 && face.pixel(x, y) != picture.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

class WindowFaceTest : public ProgramTest {
 protected:
  app::MainWindow* open_main_window() {
    start_program();
    log_in("admin", "888");
    app::MainWindow* w = program_->main_window();
    if (w) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    return w;
  }
  static QImage grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST(WindowFaceArtTest, PicturesDecodeAtTheirSizes) {
  const app::FaceArtwork art = app::decode_face_artwork();
  EXPECT_EQ(art.background.size(), QSize(700, 521));
  EXPECT_TRUE(art.background.hasAlphaChannel());
  EXPECT_EQ(art.face_icon.size(), QSize(18, 18));
  EXPECT_EQ(art.caption_buttons.size(), QSize(66, 36));
  QList<int> sizes;
  for (const QSize& s : app::program_icon().availableSizes()) sizes.append(s.width());
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (QList<int>{16, 32, 48}));
}

TEST(WindowFaceArtTest, TheMagentaRectangleShowsOnlyUnderThePicturesTransparentPart) {
  const app::FaceArtwork art = app::decode_face_artwork();
  const QImage face = app::compose_window_face(art);
  const struct {
    QPoint at;
    QRgb composed;  // 0: the picture's own pixel
  } cases[] = {
      {{0, 0}, kMagenta},         // the rounded corner, inside the rectangle
      {{300, 1}, kMagenta},       // above the title band's step down, inside the rectangle
      {{389, 0}, kMagenta},       // the rectangle's last column
      {{390, 0}, 0xFF000000u},    // cut away, but outside the rectangle: nothing was painted there
      {{699, 520}, 0xFF000000u},  // the bottom right corner
      {{200, 10}, 0},             // the title band, right of the title
      {{300, 200}, 0},            // the page frame, under the rectangle's reach: the picture covers it
      {{60, 120}, 0},             // the left pane, inside the rectangle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at.x() << "," << c.at.y());
    const QRgb picture = art.background.pixel(c.at);
    if (c.composed != 0) {
      EXPECT_EQ(qAlpha(picture), 0);
      EXPECT_TRUE(is_magenta(picture));
      EXPECT_EQ(face.pixel(c.at), c.composed);
    } else {
      EXPECT_EQ(qAlpha(picture), 255);
      EXPECT_EQ(face.pixel(c.at), picture | 0xFF000000u);
    }
  }
}

TEST_F(WindowFaceTest, FaceShowsIconTitleAndCreditAtTheirPlaces) {
  app::MainWindow* w = open_main_window();
  ASSERT_NE(w, nullptr);
  const app::FaceArtwork art = app::decode_face_artwork();
  const QImage face = grab(w);

  // The icon, unscaled at 4,5: its opaque pixels are the face's (the last column is left out: the title's
  // first letter may reach into it).
  int opaque = 0;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 17; ++x)
      if (qAlpha(art.face_icon.pixel(x, y)) == 255) {
        ++opaque;
        EXPECT_EQ(face.pixel(4 + x, 5 + y), art.face_icon.pixel(x, y)) << x << "," << y;
      }
  EXPECT_GT(opaque, 200);

  // Text starting at its origin point, its strokes white, on a picture with no white of its own there.
  const struct {
    const char* what;
    QRect area;
    QPoint origin;
  } texts[] = {{"title", QRect(22, 0, 278, 26), {22, 8}},  // right of the icon, whose V is white too
               {"credit line", QRect(400, 500, 300, 21), {504, 503}}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.what);
    const QRect text = changed_box(face, art.background, t.area);
    ASSERT_TRUE(text.isValid());
    EXPECT_GE(text.left(), t.origin.x() - 1);
    EXPECT_LE(text.left(), t.origin.x() + 2);
    EXPECT_GE(text.top(), t.origin.y());
    EXPECT_LE(text.top(), t.origin.y() + 4);
    EXPECT_GT(text.width(), 60);
    EXPECT_LE(text.right(), 690);  // nothing cut off at the window's edge
    const QRect white = white_box(face, t.area);
    EXPECT_TRUE(white.isValid() && text.contains(white));
    EXPECT_FALSE(white_box(art.background, t.area).isValid());
  }
}

TEST_F(WindowFaceTest, WindowHasNoFrameAndItsMaskLeavesTheMagentaPixelsOut) {
  app::MainWindow* w = open_main_window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
  const QImage picture = app::decode_face_artwork().background;
  const QRegion mask = w->mask();
  int cut = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const bool magenta = is_magenta(picture.pixel(x, y));
      cut += magenta;
      ASSERT_EQ(mask.contains(QPoint(x, y)), !magenta) << x << "," << y;
    }
  EXPECT_GT(cut, 4 * 40 + 30 * 4);  // four rounded corners and the step of the title band at least
  // An opaque magenta pixel is cut as well: the alpha does not matter.
  QImage opaque(4, 1, QImage::Format_RGB32);
  opaque.fill(Qt::white);
  opaque.setPixel(2, 0, kMagenta);
  EXPECT_EQ(app::window_outline(opaque), QRegion(0, 0, 2, 1) + QRegion(3, 0, 1, 1));
}

TEST_F(WindowFaceTest, CaptionButtonsHaveHoverAndPressedLooks) {
  app::MainWindow* w = open_main_window();
  ASSERT_NE(w, nullptr);
  for (const char* name : {"最小化图形按钮", "关闭图形按钮"}) {
    SCOPED_TRACE(name);
    auto* button = find<QPushButton>(w, name);
    QTest::mouseMove(w, QPoint(300, 200));
    const QImage normal = grab(button);
    QTest::mouseMove(button, QPoint(10, 9));
    const QImage hover = grab(button);
    button->setDown(true);
    const QImage pressed = grab(button);
    button->setDown(false);
    EXPECT_NE(normal, hover);
    EXPECT_NE(hover, pressed);
    EXPECT_NE(normal, pressed);
  }
  QTest::mouseClick(find<QPushButton>(w, "最小化图形按钮"), Qt::LeftButton);
  EXPECT_TRUE(w->isMinimized());
}

TEST_F(WindowFaceTest, DraggingTheTitleBandMovesTheWindow) {
  app::MainWindow* w = open_main_window();
  ASSERT_NE(w, nullptr);
  const struct {
    QPoint press;
    QPoint by;
    bool moves;
  } cases[] = {{{200, 12}, {40, 25}, true}, {{500, 20}, {-30, 10}, true}, {{128, 300}, {40, 25}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.press.x() << "," << c.press.y());
    const QPoint before = w->pos();
    QTest::mousePress(w, Qt::LeftButton, {}, c.press);
    QTest::mouseMove(w, c.press + c.by);
    QTest::mouseRelease(w, Qt::LeftButton, {}, c.moves ? c.press : c.press + c.by);
    EXPECT_EQ(w->pos(), c.moves ? before + c.by : before);
  }
}

TEST_F(WindowFaceTest, EightButtonsWearTheirStyles) {
  app::MainWindow* w = open_main_window();
  ASSERT_NE(w, nullptr);
  QTest::mouseMove(w, QPoint(300, 200));
  const struct {
    const char* button;
    int style;
  } cases[] = {{"登陆淘宝按钮", 2}, {"初始化旺旺按钮", 5}, {"首页按钮", 1},    {"出售记录按钮", 1},
               {"卡密管理按钮", 1}, {"黑名单按钮", 1},     {"系统管理按钮", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    auto* button = find<QPushButton>(w, c.button);
    const QImage img = grab(button);
    EXPECT_EQ(img.pixel(3, img.height() / 2), app::to_argb(app::colour_style(c.style).normal[2], 255));
    EXPECT_EQ(img.pixel(10, 0), app::to_argb(app::colour_style(c.style).frame, 255));
  }
  // 登陆淘宝注消按钮 shows only while logged in to the marketplace; its skin is there all the same.
  auto* logout = find<QPushButton>(w, "登陆淘宝注消按钮");
  logout->show();
  const QImage img = grab(logout);
  EXPECT_EQ(img.pixel(3, img.height() / 2), app::to_argb(app::colour_style(2).normal[2], 255));
}

TEST(WindowFaceClockTest, FirstTickShowsTheHiddenWindowAndLaterNothingIsPaintedAgain) {
  QWidget window;
  window.setFixedSize(700, 521);
  auto* minimise = new QPushButton(&window);
  minimise->setGeometry(648, 6, 22, 18);
  auto* close = new QPushButton(&window);
  close->setGeometry(672, 6, 22, 18);
  new app::WindowFace(window, *minimise, *close);
  auto* clock = window.findChild<QTimer*>(QStringLiteral("自绘时钟"));
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->interval(), 100);
  EXPECT_FALSE(window.isVisible());

  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }));
  EXPECT_FALSE(clock->isActive());  // a clean face: nothing left for the clock to do
  window.hide();
  QTest::qWait(300);
  EXPECT_FALSE(window.isVisible());  // later, the window's visibility is left alone
}

}  // namespace

// Qt's own words in Chinese: the buttons of a message box, and dates in the Chinese locale.
TEST(ChineseQt, TheButtonsOfABoxAndTheDatesAreChinese) {
  ASSERT_TRUE(app::use_chinese_qt(*QCoreApplication::instance()));
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
  EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
  EXPECT_TRUE(QLocale().toString(QDate(2026, 12, 5), QLocale::LongFormat).startsWith(QStringLiteral("2026年12月5日")));
}

// A box with a short text is still wide enough for a window manager to show its title whole.
TEST(OperatorBoxes, AShortBoxIsWideEnoughForItsTitle) {
  ui::OperatorDialogs dialogs;
  int width = 0;
  varnel::testing::when_modal_window([&](QWidget* box) {
    width = box->width();
    box->close();
  });
  dialogs.report(nullptr, "保存成功!");
  EXPECT_GE(width, ui::kBoxMinimumWidth);
}
