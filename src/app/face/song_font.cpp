#include "app/face/song_font.h"

#include <QStringList>

namespace varnel::app {

QFont song_font(int pixel_size, QFont::Weight weight) {
  QFont font;
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                    QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(pixel_size);
  font.setWeight(weight);
  // 宋体 draws small regular text from bitmap strikes, one crisp pixel per stroke. The outline fonts that stand
  // in for it lose thin strokes to antialiasing at these sizes, so regular text is drawn without it.
  if (weight == QFont::Normal) {
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
  }
  return font;
}

}  // namespace varnel::app
