#include "app/face/face_artwork.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QList>

#include "app/face/face_pictures.h"

namespace varnel::app {
namespace {

constexpr int kFaceIconSize = 18;

QImage decode_png(std::string_view bytes) {
  return QImage::fromData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), "PNG");
}

QList<QImage> icon_images() {
  const std::string_view bytes = face_icon_ico();
  QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ICO");
  QList<QImage> images;
  for (int i = 0; i < reader.imageCount(); ++i) {
    if (!reader.jumpToImage(i)) break;
    QImage image = reader.read();
    if (!image.isNull()) images.append(image);
  }
  return images;
}

}  // namespace

FaceArtwork decode_face_artwork() {
  FaceArtwork art;
  art.background = decode_png(face_background_png()).convertToFormat(QImage::Format_ARGB32);
  // The smallest image that is not smaller than the face's icon, scaled down once, looks best at 18 pixels.
  auto better = [](const QImage& a, const QImage& b) {
    const bool a_covers = a.width() >= kFaceIconSize;
    if (a_covers != (b.width() >= kFaceIconSize)) return a_covers;
    return a_covers ? a.width() < b.width() : a.width() > b.width();
  };
  QImage best;
  for (const QImage& image : icon_images())
    if (best.isNull() || better(image, best)) best = image;
  if (!best.isNull())
    art.face_icon = best.scaled(kFaceIconSize, kFaceIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  art.caption_buttons = decode_png(face_caption_buttons_png());
  return art;
}

QIcon program_icon() {
  QIcon icon;
  for (const QImage& image : icon_images()) icon.addPixmap(QPixmap::fromImage(image));
  return icon;
}

}  // namespace varnel::app
