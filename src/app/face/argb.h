#pragma once
// Colours as red, green and blue bytes, and their 32-bit form with alpha that QColor::fromRgba takes.

#include <cstdint>

namespace varnel::app {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// alpha x 2^24 + red x 2^16 + green x 2^8 + blue
constexpr std::uint32_t to_argb(Rgb colour, std::uint8_t alpha) {
  return (std::uint32_t{alpha} << 24) | (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) |
         colour.blue;
}

}  // namespace varnel::app
