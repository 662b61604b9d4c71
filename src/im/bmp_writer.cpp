#include "im/bmp_writer.h"

#include <cstdint>

namespace varnel::im {
namespace {

void put_le(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string bmp_file_bytes(const ScreenPixels& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
    return {};
  }
  constexpr std::uint32_t kHeaderBytes = 54;
  const auto pixel_bytes = static_cast<std::uint32_t>(picture.pixels.size() * 4);
  std::string out = "BM";
  out.reserve(kHeaderBytes + pixel_bytes);
  put_le(out, kHeaderBytes + pixel_bytes, 4);
  put_le(out, 0, 4);
  put_le(out, kHeaderBytes, 4);
  put_le(out, 40, 4);
  put_le(out, static_cast<std::uint32_t>(picture.width), 4);
  put_le(out, static_cast<std::uint32_t>(picture.height), 4);  // positive: bottom row first
  put_le(out, 1, 2);
  put_le(out, 32, 2);
  // No compression, image size 0, 3780 pixels a metre both ways, no colour table.
  for (std::uint32_t v : {0u, 0u, 3780u, 3780u, 0u, 0u}) put_le(out, v, 4);
  for (int y = picture.height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width; ++x) {
      put_le(out, picture.pixels[static_cast<size_t>(y) * picture.width + x] & 0xFFFFFF, 4);
    }
  }
  return out;
}

}  // namespace varnel::im
