#pragma once
// The font of the window face and the skinned buttons: 宋体 at a pixel size, with the CJK fonts that stand in
// where 宋体 is missing (on Linux, WenQuanYi Micro Hei from scripts/setup).

#include <QFont>

namespace varnel::app {

QFont song_font(int pixel_size, QFont::Weight weight);

}  // namespace varnel::app
