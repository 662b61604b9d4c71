// Draws the main window's pictures into a folder; the build runs it and embeds what it writes:
//   make_face_art DIR  ->  DIR/background.png, DIR/icon.ico, DIR/caption_buttons.png
// background.png: 700 x 521; the pixels outside the window are RGB(255,0,255) with alpha 0, so they both cut
//   the outline and let whatever lies under the picture show through.
// icon.ico: the program icon in 48, 32 and 16 pixels, 32 bits per pixel.
// caption_buttons.png: the minimise (upper row) and close (lower row) buttons, 22 x 18 each, in their normal,
//   hover and pressed looks from left to right.
// Only shapes are drawn, no text, so the pictures need no font and come out the same on every machine.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 700;
constexpr int kHeight = 521;
constexpr QRgb kCut = 0x00FF00FF;  // magenta, transparent

// The layout the main window's controls sit in.
constexpr int kBandLeftEnd = 268;  // the raised part of the title band, behind the icon and the title
constexpr int kBandDrop = 4;       // the top edge right of it
constexpr int kBandBottom = 25;    // last row of the title band
constexpr int kFootTop = 500;      // the foot band behind the credit line
const QRect kLeftPane(6, 31, 122, 373);
const QRect kTabFrame(129, 26, 567, 376);
const QRect kLogFrame(5, 405, 691, 94);

const QColor kEdge(22, 62, 122);
const QColor kPaneBorder(126, 160, 204);

// The window outline: a raised title band on the left that falls in a smooth step to the rest of the top edge;
// rounded corners everywhere.
QPainterPath outline() {
  const double r = 8;
  QPainterPath path;
  path.moveTo(0, r);
  path.arcTo(0, 0, 2 * r, 2 * r, 180, -90);
  path.lineTo(kBandLeftEnd, 0);
  path.cubicTo(kBandLeftEnd + 16, 0, kBandLeftEnd + 16, kBandDrop, kBandLeftEnd + 32, kBandDrop);
  path.lineTo(kWidth - r, kBandDrop);
  path.arcTo(kWidth - 2 * r, kBandDrop, 2 * r, 2 * r, 90, -90);
  path.lineTo(kWidth, kHeight - r);
  path.arcTo(kWidth - 2 * r, kHeight - 2 * r, 2 * r, 2 * r, 0, -90);
  path.lineTo(r, kHeight);
  path.arcTo(0, kHeight - 2 * r, 2 * r, 2 * r, 270, -90);
  path.closeSubpath();
  return path;
}

// Which pixels belong to the window, decided once without antialiasing so the edge is either in or out.
QImage inside_mask() {
  QImage mask(kWidth, kHeight, QImage::Format_ARGB32);
  mask.fill(Qt::transparent);
  QPainter p(&mask);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillPath(outline(), Qt::white);
  return mask;
}

void fill_vertical(QPainter& p, const QRectF& area, const QColor& top, const QColor& bottom) {
  QLinearGradient g(area.topLeft(), area.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillRect(area, g);
}

// A panel with a one-pixel border and a white inner line along its top and left, slightly rounded.
void panel(QPainter& p, const QRect& area, const QColor& top, const QColor& bottom) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(area.topLeft(), area.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.setBrush(g);
  p.setPen(QPen(kPaneBorder, 1));
  p.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  p.setPen(QPen(QColor(255, 255, 255, 170), 1));
  p.drawLine(QPointF(area.left() + 3, area.top() + 1.5), QPointF(area.right() - 3, area.top() + 1.5));
  p.restore();
}

QImage background() {
  QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
  picture.fill(QColor(224, 234, 246));
  QPainter p(&picture);

  fill_vertical(p, QRectF(0, 0, kWidth, kHeight), QColor(233, 240, 249), QColor(210, 224, 241));
  // Title band with a gloss on its upper half, and the foot band.
  fill_vertical(p, QRectF(0, 0, kWidth, kBandBottom + 1), QColor(62, 134, 214), QColor(24, 80, 158));
  fill_vertical(p, QRectF(0, 0, kWidth, 12), QColor(255, 255, 255, 70), QColor(255, 255, 255, 20));
  p.fillRect(QRect(0, kBandBottom, kWidth, 1), kEdge);
  fill_vertical(p, QRectF(0, kFootTop, kWidth, kHeight - kFootTop), QColor(40, 100, 178), QColor(22, 66, 132));
  p.fillRect(QRect(0, kFootTop, kWidth, 1), kEdge);

  // Left pane behind the navigation and the marketplace and IM buttons, with an etched line between them.
  panel(p, kLeftPane, QColor(214, 230, 248), QColor(190, 211, 236));
  p.fillRect(QRect(14, 229, 106, 1), QColor(150, 180, 215));
  p.fillRect(QRect(14, 230, 106, 1), QColor(255, 255, 255, 200));
  // Frames around the pages and the log.
  panel(p, kTabFrame, QColor(246, 249, 253), QColor(234, 241, 250));
  panel(p, kLogFrame, QColor(246, 249, 253), QColor(234, 241, 250));
  p.end();

  // Cut the outline and draw its edge: an inside pixel next to an outside one is the edge.
  const QImage inside = inside_mask();
  auto in = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kWidth && y < kHeight && qAlpha(inside.pixel(x, y)) != 0;
  };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!in(x, y))
        picture.setPixel(x, y, kCut);
      else if (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1))
        picture.setPixel(x, y, kEdge.rgb());
    }
  }
  return picture;
}

// The icon: a blue rounded square with a white V and a gold card key in its lower right corner.
QImage icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  QLinearGradient g(0, 0, 0, s);
  g.setColorAt(0, QColor(86, 162, 236));
  g.setColorAt(1, QColor(22, 78, 160));
  p.setPen(size >= 32 ? QPen(QColor(16, 56, 120), s / 32) : Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s / 6, s / 6);

  QPainterPath v;
  v.moveTo(0.18 * s, 0.2 * s);
  v.lineTo(0.37 * s, 0.2 * s);
  v.lineTo(0.5 * s, 0.6 * s);
  v.lineTo(0.63 * s, 0.2 * s);
  v.lineTo(0.82 * s, 0.2 * s);
  v.lineTo(0.59 * s, 0.8 * s);
  v.lineTo(0.41 * s, 0.8 * s);
  v.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(v);

  if (size >= 32) {
    p.setBrush(QColor(250, 196, 60));
    p.setPen(QPen(QColor(150, 96, 10), s / 48));
    p.drawRoundedRect(QRectF(0.62 * s, 0.66 * s, 0.28 * s, 0.2 * s), s / 32, s / 32);
    p.setBrush(QColor(150, 96, 10));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(0.66 * s, 0.72 * s, 0.2 * s, 0.035 * s));
  }
  return image;
}

void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// One icon image in the icon file's bitmap form: a header of twice the height, the BGRA rows bottom up, then
// the AND mask (1 where the pixel is fully transparent), rows padded to 32 bits.
std::string icon_entry(const QImage& image) {
  const int w = image.width();
  const int h = image.height();
  const int mask_row = ((w + 31) / 32) * 4;
  std::string out;
  put32(out, 40);
  put32(out, w);
  put32(out, 2 * h);
  put16(out, 1);
  put16(out, 32);
  put32(out, 0);
  put32(out, w * h * 4 + mask_row * h);
  for (int i = 0; i < 4; ++i) put32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const QRgb c = image.pixel(x, y);
      out.push_back(static_cast<char>(qBlue(c)));
      out.push_back(static_cast<char>(qGreen(c)));
      out.push_back(static_cast<char>(qRed(c)));
      out.push_back(static_cast<char>(qAlpha(c)));
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<unsigned char> row(mask_row, 0);
    for (int x = 0; x < w; ++x)
      if (qAlpha(image.pixel(x, y)) == 0) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    out.append(row.begin(), row.end());
  }
  return out;
}

std::string icon_file(const std::vector<QImage>& images) {
  std::string out;
  put16(out, 0);
  put16(out, 1);
  put16(out, static_cast<std::uint16_t>(images.size()));
  std::vector<std::string> entries;
  for (const QImage& image : images) entries.push_back(icon_entry(image));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<char>(images[i].width()));
    out.push_back(static_cast<char>(images[i].height()));
    out.push_back(0);  // no palette
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, static_cast<std::uint32_t>(entries[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(entries[i].size());
  }
  for (const std::string& e : entries) out += e;
  return out;
}

enum class Look { normal, hover, pressed };

void caption_button(QPainter& p, const QRect& cell, bool close, Look look) {
  p.save();
  p.translate(cell.topLeft());
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF plate(0.5, 0.5, cell.width() - 1, cell.height() - 1);
  if (look != Look::normal) {
    QColor fill = close ? QColor(224, 68, 60) : QColor(255, 255, 255, 70);
    if (look == Look::pressed) fill = close ? QColor(168, 36, 30) : QColor(10, 40, 90, 110);
    p.setBrush(fill);
    p.setPen(QPen(close ? QColor(120, 20, 16) : QColor(255, 255, 255, 110), 1));
    p.drawRoundedRect(plate, 3, 3);
  }
  const QPointF c =
      QRectF(QPointF(0, 0), QSizeF(cell.size())).center() + (look == Look::pressed ? QPointF(1, 1) : QPointF(0, 0));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  if (close) {
    p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
    p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
  } else {
    p.drawLine(c + QPointF(-4, 3), c + QPointF(4, 3));
  }
  p.restore();
}

QImage caption_buttons() {
  constexpr int kCellWidth = 22;
  constexpr int kCellHeight = 18;
  QImage strip(3 * kCellWidth, 2 * kCellHeight, QImage::Format_ARGB32);
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  const Look looks[] = {Look::normal, Look::hover, Look::pressed};
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col)
      caption_button(p, QRect(col * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight), row == 1, looks[col]);
  return strip;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_face_art DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = background().save(QString::fromStdString(dir + "/background.png"), "PNG") &&
                  write_file(dir + "/icon.ico", icon_file({icon(48), icon(32), icon(16)})) &&
                  caption_buttons().save(QString::fromStdString(dir + "/caption_buttons.png"), "PNG");
  if (!ok) std::fprintf(stderr, "make_face_art: cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
