#pragma once
// Writing a picture as the bytes of a BMP file.

#include <string>

#include "im/window_system.h"

namespace varnel::im {

// A 32-bit BMP file, bottom row first, in the form of the built-in button picture; empty when the picture's
// pixels do not fill its width and height.
std::string bmp_file_bytes(const ScreenPixels& picture);

}  // namespace varnel::im
