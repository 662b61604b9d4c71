#include "im/dib_image.h"

#include <climits>
#include <memory>

#include "im/palette.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace varnel::im {

DibImage::DibImage(int width, int height)
    : width_(width), height_(height), bytes_(static_cast<size_t>(stride_of(width)) * height, 0) {}

DibImage DibImage::from_screen(const ScreenPixels& shown) {
  if (shown.width <= 0 || shown.height <= 0 || shown.pixels.size() != static_cast<size_t>(shown.width) * shown.height) {
    return {};
  }
  DibImage image(shown.width, shown.height);
  PaletteReducer reducer;
  const int stride = image.stride();
  for (int y = 0; y < shown.height; ++y) {
    const std::uint32_t* from = shown.pixels.data() + static_cast<size_t>(y) * shown.width;
    std::uint8_t* to = image.bytes_.data() + static_cast<size_t>(shown.height - 1 - y) * stride;
    for (int x = 0; x < shown.width; ++x) to[x] = reducer.index_of(from[x]);
  }
  return image;
}

std::optional<DibImage> DibImage::from_bmp_bytes(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  // Three channels asked for: like drawing the bitmap, this ignores an alpha channel.
  std::unique_ptr<stbi_uc, void (*)(void*)> rgb(
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width,
                            &height, &channels, 3),
      stbi_image_free);
  if (!rgb || width <= 0 || height <= 0) return std::nullopt;
  ScreenPixels shown{width, height, {}};
  shown.pixels.reserve(static_cast<size_t>(width) * height);
  const stbi_uc* pixel = rgb.get();
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i, pixel += 3) {
    shown.pixels.push_back(std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2]);
  }
  DibImage image = from_screen(shown);
  if (image.width() == 0) return std::nullopt;
  return image;
}

}  // namespace varnel::im
