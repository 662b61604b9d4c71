#include "im/button_picture.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "im/bmp_writer.h"
#include "im/dib_image.h"

namespace varnel::im {
namespace {

// A 72 x 17 bitmap takes under 5 KB at any depth; a larger file is not read in.
constexpr std::uintmax_t kLargestFile = 64 * 1024;

bool is_button_sized(const DibImage& image) {
  return image.width() == kButtonPictureSize.width && image.height() == kButtonPictureSize.height;
}

std::uint32_t little_endian(std::string_view bytes, size_t at, int count) {
  std::uint32_t v = 0;
  for (int i = count - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// Decoders fill the rows of a file cut short with black, which no screen shows: such a file is refused
// rather than searched. Only for a file that decoded to a button-sized bitmap.
bool has_every_pixel_row(std::string_view bytes) {
  if (bytes.size() < 26) return false;
  const std::uint32_t offset = little_endian(bytes, 10, 4);
  const bool core_header = little_endian(bytes, 14, 4) == 12;
  const size_t bits_at = core_header ? 24 : 28;
  if (bytes.size() < bits_at + 6) return false;
  const std::uint32_t compression = core_header ? 0 : little_endian(bytes, 30, 4);
  if (compression == 1 || compression == 2) return true;  // run-length rows have no fixed size
  const std::uint64_t row_bytes =
      (std::uint64_t{kButtonPictureSize.width} * little_endian(bytes, bits_at, 2) + 31) / 32 * 4;
  return std::uint64_t{offset} + row_bytes * kButtonPictureSize.height <= bytes.size();
}

}  // namespace

std::string button_picture_path(const std::string& run_dir) { return run_dir + "/data/send_to_user.bmp"; }

std::string load_button_picture(const std::string& run_dir, const LogSink& log) {
  const std::string path = button_picture_path(run_dir);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  auto refuse = [&] {
    if (log) log("旺旺按钮图片无效,使用内置图片: " + path);
    return std::string();
  };
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kLargestFile) return refuse();
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) return refuse();
  const auto picture = DibImage::from_bmp_bytes(bytes);
  if (!picture || !is_button_sized(*picture) || !has_every_pixel_row(bytes)) return refuse();
  return bytes;
}

ScreenPixels capture_button_picture(WindowSystem& ws) {
  const Size display = ws.display_size();
  const Size area = kButtonPictureSize;
  if (display.width < area.width || display.height < area.height) return {};
  const Point pointer = ws.cursor_pos();
  const int left = std::clamp(pointer.x - area.width / 2, 0, display.width - area.width);
  const int top = std::clamp(pointer.y - area.height / 2, 0, display.height - area.height);
  ScreenPixels shown = ws.capture_screen(left, top, area.width, area.height);
  if (shown.width != area.width || shown.height != area.height ||
      shown.pixels.size() != static_cast<size_t>(area.width) * area.height) {
    return {};
  }
  return shown;
}

bool save_button_picture(const std::string& run_dir, const ScreenPixels& picture) {
  const std::string bytes = bmp_file_bytes(picture);
  if (bytes.empty()) return false;
  const std::filesystem::path path = button_picture_path(run_dir);
  const std::filesystem::path temporary = path.string() + ".tmp";
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace varnel::im
