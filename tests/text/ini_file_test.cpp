#include "text/ini_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

namespace varnel::text {
namespace {

TEST(IniFile, ReadsSectionsKeysAndLines) {
  const IniFile ini = parse_ini(
      "\xEF\xBB\xBF; comment\r\n[delivery]\r\n  im_wait_ms = 200 \r\n\n# x\n[other]\nk=v\n[delivery]\nim_wait_ms=300");
  ASSERT_EQ(ini.read, IniFile::Read::whole);
  EXPECT_EQ(ini.section("delivery").at("im_wait_ms").value, "300");  // the last one counts
  EXPECT_EQ(ini.section("delivery").at("im_wait_ms").line, 9);
  EXPECT_EQ(ini.section("other").at("k").value, "v");
  EXPECT_TRUE(ini.section("none").empty());
}

TEST(IniFile, TheFirstLineThatIsNotUnderstoodIsNamed) {
  struct Case {
    const char* name;
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"a key before any section", "k = v\n[s]\n", 1},
      {"no \"=\"", "[s]\nk\n", 2},
      {"an unclosed section", "[s]\nk=v\n[t\n", 3},
      {"a lone CR hides a line in a comment", "[s]\n; x\rk = v\n", 2},
      {"a control character", std::string("[s]\nk = a\x01\n", 10), 2},
      {"a line over 4096 bytes", "[s]\nk = " + std::string(5000, 'a') + "\n", 2},
  };
  for (const Case& c : cases) {
    const IniFile ini = parse_ini(c.text);
    EXPECT_EQ(ini.read, IniFile::Read::bad_line) << c.name;
    EXPECT_EQ(ini.bad_line, c.line) << c.name;
    EXPECT_EQ(ini.fault(), "第" + std::to_string(c.line) + "行有误") << c.name;
  }
}

TEST(IniFile, ASectionIsReplacedAndEverythingElseKept) {
  const std::string before = "; mine\n[a]\nx = 1\n[delivery]\nold = 1\n; gone with it\n[b]\ny = 2\n";
  EXPECT_EQ(replace_ini_section(before, "delivery", {{"k", "5"}, {"m", "0"}}),
            "; mine\n[a]\nx = 1\n[delivery]\nk = 5\nm = 0\n[b]\ny = 2\n");
  EXPECT_EQ(replace_ini_section("[a]\nx = 1\n", "delivery", {{"k", "5"}}), "[a]\nx = 1\n\n[delivery]\nk = 5\n");
  EXPECT_EQ(replace_ini_section("", "delivery", {{"k", "5"}}), "[delivery]\nk = 5\n");
}

TEST(IniFile, AFileIsWrittenWholeAndReadBack) {
  testing::TempDir dir;
  const std::filesystem::path file = dir.path() / "data" / "settings.ini";
  EXPECT_EQ(read_ini_file(file).read, IniFile::Read::missing);
  ASSERT_TRUE(write_file_whole(file, "[s]\nk = 1\n"));
  ASSERT_TRUE(write_file_whole(file, "[s]\nk = 2\n"));
  const IniFile ini = read_ini_file(file);
  EXPECT_EQ(ini.section("s").at("k").value, "2");
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
  // A folder where the file should be: not read, and not replaced.
  const std::filesystem::path folder = dir.path() / "folder.ini";
  std::filesystem::create_directories(folder / "x");
  EXPECT_EQ(read_ini_file(folder).read, IniFile::Read::unreadable);
  EXPECT_EQ(read_ini_file(folder).fault(), "无法读取");
  EXPECT_FALSE(write_file_whole(folder, "[s]\n"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "x"));
}

}  // namespace
}  // namespace varnel::text
