#pragma once
// What a window system captured, as a picture Qt can show.

#include <QImage>

#include "im/window_system.h"

namespace varnel::ui {

inline QImage screen_image(const im::ScreenPixels& shown) {
  QImage image(shown.width, shown.height, QImage::Format_RGB32);
  for (int y = 0; y < shown.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < shown.width; ++x)
      line[x] = 0xFF000000u | shown.pixels[static_cast<size_t>(y) * shown.width + x];
  }
  return image;
}

}  // namespace varnel::ui
