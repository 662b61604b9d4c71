#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bmp_file.h"
#include "im/bmp_writer.h"
#include "im/button_picture.h"
#include "im/dib_image.h"
#include "im/image_search.h"
#include "im/initialise_im.h"
#include "im/send_to_user_pattern.h"
#include "sandbox/im/sim_im_client.h"
#include "temp_dir.h"

using namespace varnel::im;
using namespace varnel::sandbox;
using varnel::testing::bmp_file;

namespace {

// At most 256 colours, so that an 8-bit file can hold it too.
ScreenPixels gradient(int width, int height) {
  ScreenPixels p{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      p.pixels.push_back(static_cast<std::uint32_t>((x % 16) * 16 << 16 | (y % 16) * 16 << 8 | 0x40));
  }
  return p;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BmpWriter, TheBuiltInButtonComesOutByteForByte) {
  EXPECT_EQ(bmp_file_bytes(send_to_user_pixels()), std::string(send_to_user_pattern()));
}

TEST(BmpWriter, ReadsBackAsThePictureItWasMadeFrom) {
  // Widths with every row padding of the reduced image, one pixel high and tall.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {5, 3}, {6, 1}, {7, 9}, {72, 17}, {3, 40}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const ScreenPixels picture = gradient(w, h);
    const std::string bytes = bmp_file_bytes(picture);
    EXPECT_EQ(bytes.size(), 54u + 4u * w * h);
    const auto read = DibImage::from_bmp_bytes(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixel_bytes(), DibImage::from_screen(picture).pixel_bytes());
    // The same picture from an independently written file.
    EXPECT_EQ(bytes, bmp_file(picture, 32));
  }
}

TEST(BmpWriter, APictureThatIsNotWholeGivesNoFile) {
  EXPECT_EQ(bmp_file_bytes({}), "");
  EXPECT_EQ(bmp_file_bytes({2, 2, {1, 2, 3}}), "");
  EXPECT_EQ(bmp_file_bytes({0, 2, {}}), "");
}

class ButtonPicture : public ::testing::Test {
 protected:
  std::string load() {
    lines_.clear();
    return load_button_picture(dir_.str(), [this](const std::string& line) { lines_.push_back(line); });
  }
  std::string path() const { return button_picture_path(dir_.str()); }

  varnel::testing::TempDir dir_;
  std::vector<std::string> lines_;
};

TEST_F(ButtonPicture, WithoutAFileTheBuiltInPictureIsUsedSilently) {
  EXPECT_EQ(path(), dir_.str() + "/data/send_to_user.bmp");
  EXPECT_EQ(load(), "");
  EXPECT_TRUE(lines_.empty());
}

TEST_F(ButtonPicture, AButtonSizedBitmapAtAnyDepthIsUsed) {
  for (int bits : {8, 24, 32}) {
    SCOPED_TRACE(bits);
    const std::string bytes = bmp_file(gradient(72, 17), bits);
    write_file(path(), bytes);
    EXPECT_EQ(load(), bytes);
    EXPECT_TRUE(lines_.empty());
  }
}

TEST_F(ButtonPicture, AnUnusableFileFallsBackToTheBuiltInPictureWithALogLine) {
  const std::string valid = bmp_file(gradient(72, 17));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"no bitmap", "GIF89a not a bitmap at all"},
      {"cut short", valid.substr(0, 300)},
      {"one row short", valid.substr(0, valid.size() - 72 * 4)},
      {"header only", valid.substr(0, 54)},
      {"too narrow", bmp_file(gradient(71, 17))},
      {"too tall", bmp_file(gradient(72, 18))},
      {"a whole screenshot", bmp_file(gradient(400, 300))},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    write_file(path(), bytes);
    EXPECT_EQ(load(), "");
    EXPECT_EQ(lines_, (std::vector<std::string>{"旺旺按钮图片无效,使用内置图片: " + path()}));
  }
  // A folder in the file's place.
  std::filesystem::remove(path());
  std::filesystem::create_directories(path());
  EXPECT_EQ(load(), "");
  EXPECT_EQ(lines_.size(), 1u);
}

TEST_F(ButtonPicture, SavingWritesTheWholeFileAndReplacesAnOldOne) {
  write_file(path(), "old picture");
  const ScreenPixels picture = gradient(72, 17);
  ASSERT_TRUE(save_button_picture(dir_.str(), picture));
  EXPECT_EQ(read_file(path()), bmp_file_bytes(picture));
  EXPECT_EQ(load(), bmp_file_bytes(picture));
  // Nothing is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path() / "data")) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(ButtonPicture, SavingMakesTheDataFolder) {
  ASSERT_TRUE(save_button_picture(dir_.str(), gradient(72, 17)));
  EXPECT_EQ(load(), bmp_file_bytes(gradient(72, 17)));
}

TEST_F(ButtonPicture, ASaveThatCannotWriteFailsAndLeavesTheOldFile) {
  write_file(path(), "old picture");
  // The temporary file's name is taken by a folder.
  std::filesystem::create_directories(path() + ".tmp");
  EXPECT_FALSE(save_button_picture(dir_.str(), gradient(72, 17)));
  EXPECT_EQ(read_file(path()), "old picture");
  // No data folder can be made where a file is.
  varnel::testing::TempDir other;
  write_file(other.file("data"), "x");
  EXPECT_FALSE(save_button_picture(other.str(), gradient(72, 17)));
  EXPECT_FALSE(save_button_picture(dir_.str(), {}));
}

class ButtonCapture : public ::testing::Test {
 protected:
  Point screen_of(WindowHandle window, Point client) {
    const Rect r = *desktop_.screen_rect(window);
    return {r.left + client.x, r.top + client.y};
  }

  varnel::testing::TempDir dir_;
  SimDesktop desktop_;
  SimImClient client_{desktop_, dir_.path()};
};

TEST_F(ButtonCapture, ThePointerAtTheButtonsCentreTakesTheWholeButton) {
  for (const ButtonLook look : {ButtonLook::built_in, ButtonLook::other_theme}) {
    const ChatWindowHandles chat = client_.open_chat_window({{300, 120}, {100, 5}, "", look});
    desktop_.set_cursor_pos(screen_of(chat.toolbar, {100 + 36, 5 + 8}));
    const ScreenPixels shown = capture_button_picture(desktop_);
    EXPECT_EQ(shown.pixels, send_to_user_pixels(look).pixels);
    client_.close_chat_window(chat.chat);
  }
}

TEST_F(ButtonCapture, NearTheScreensEdgeTheAreaStaysOnTheScreen) {
  const ChatWindowHandles chat = client_.open_chat_window({{0, 0}, {0, 0}, ""});
  // The toolbar's button lies at the screen's left edge, 36 rows down.
  desktop_.set_cursor_pos(screen_of(chat.toolbar, {3, 8}));
  EXPECT_EQ(capture_button_picture(desktop_).pixels, send_to_user_pixels().pixels);

  SimDesktop small({60, 40});
  EXPECT_TRUE(capture_button_picture(small).pixels.empty());
  SimDesktop corner({200, 100});
  corner.set_cursor_pos({199, 99});
  const ScreenPixels shown = capture_button_picture(corner);
  EXPECT_EQ(shown.width, 72);
  EXPECT_EQ(shown.height, 17);
}

TEST_F(ButtonCapture, AButtonDrawnAnotherWayIsFoundOnlyWithItsOwnPicture) {
  const ChatWindowHandles chat = client_.open_chat_window({{300, 120}, {100, 5}, "", ButtonLook::other_theme});
  ImWindows im;
  EXPECT_EQ(initialise_im(desktop_, im, "seller", {}), ImInitOutcome::failed);
  EXPECT_EQ(im.send_to_user_point, kNotFound);

  desktop_.set_cursor_pos(screen_of(chat.toolbar, {100 + 36, 5 + 8}));
  ASSERT_TRUE(save_button_picture(dir_.str(), capture_button_picture(desktop_)));
  const std::string own = load_button_picture(dir_.str(), {});
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(initialise_im(desktop_, im, "seller", {}, {}, own), ImInitOutcome::succeeded);
  EXPECT_EQ(im.send_to_user_point, client_.send_to_user_anchor(chat.chat));
}

}  // namespace
