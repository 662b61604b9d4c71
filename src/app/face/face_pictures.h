#pragma once
// The main window's pictures as file bytes, drawn by tools/make_face_art and embedded at build time:
// the 700 x 521 background (PNG; RGB(255,0,255) with alpha 0 outside the window), the program icon (ICO with
// 48, 32 and 16 pixel images) and the caption buttons (PNG; minimise above close, each 22 x 18 in its normal,
// hover and pressed looks from left to right).

#include <string_view>

namespace varnel::app {

std::string_view face_background_png();
std::string_view face_icon_ico();
std::string_view face_caption_buttons_png();

}  // namespace varnel::app
