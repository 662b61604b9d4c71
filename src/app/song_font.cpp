#include "app/song_font.h"

#include <QStringList>

namespace varnel::app {

QFont song_font(int pixel_size, QFont::Weight weight) {
  QFont font;
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                    QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(pixel_size);
  font.setWeight(weight);
  return font;
}

}  // namespace varnel::app
