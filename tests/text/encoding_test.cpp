#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include <cstdio>

#include "broken_gb18030.h"
#include "text/encoding.h"

using namespace varnel::text;

TEST(Encoding, RoundTripsChineseThroughGb18030) {
  const std::string utf8 = "卡密 帐号：abc123 𠀀";  // the last one is outside GBK, kept by GB18030
  const std::string gb = utf8_to_gb(utf8).value();
  EXPECT_EQ(gb.substr(0, 4), "\xBF\xA8\xC3\xDC");  // 卡密 in GBK
  EXPECT_EQ(gb_to_utf8(gb), utf8);
  EXPECT_EQ(gb_to_utf8_strict(gb).value(), utf8);
}

TEST(Encoding, InvalidBytesAreReplacedOrRefused) {
  const std::string bad = std::string("ok\xFF") + "\xBF";  // 0xFF is never valid; 0xBF is a cut-off lead byte
  EXPECT_EQ(gb_to_utf8(bad), "ok\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_FALSE(gb_to_utf8_strict(bad).has_value());
}

// The converter is the program's own: a system whose GB18030 converter cannot be loaded converts the same.
TEST(Encoding, ConvertsWithoutTheSystemsConverter) {
  varnel::testing::expect_with_broken_gb18030([] {
    const std::string utf8 = "卡密 𠀀";
    const std::string gb = "\xBF\xA8\xC3\xDC \x95\x32\x82\x36";
    const bool same = utf8_to_gb(utf8) == gb && gb_to_utf8(gb) == utf8 && gb_to_utf8_strict(gb) == utf8;
    if (!same) std::fprintf(stderr, "a conversion differed\n");
    return same;
  });
}

TEST(Encoding, RecognisesUtf8) {
  EXPECT_TRUE(is_valid_utf8("plain ascii"));
  EXPECT_TRUE(is_valid_utf8("卡密"));
  EXPECT_FALSE(is_valid_utf8("\xBF\xA8\xC3\xDC"));  // GBK bytes
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
}

TEST(Encoding, TextEndsAtFirstZeroByte) {
  EXPECT_EQ(until_nul(std::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(until_nul("abc"), "abc");
}

// iconv's own strict answer, to hold the table-driven decoder to.
std::optional<std::string> iconv_strict(const std::string& gb) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  std::string out(gb.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(gb.data());
  char* dst = out.data();
  size_t src_left = gb.size(), dst_left = out.size();
  const bool ok = iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1) && src_left == 0;
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - dst_left);
  return out;
}

TEST(Encoding, StrictDecodingAgreesWithIconvOnEveryShortSequence) {
  int mismatches = 0;
  for (int a = 0x80; a <= 0xFF; ++a) {
    std::string one(1, static_cast<char>(a));
    mismatches += gb_to_utf8_strict("x" + one + "y") != iconv_strict("x" + one + "y");
    for (int b = 0; b <= 0xFF; ++b) {
      const std::string two = one + static_cast<char>(b);
      mismatches += gb_to_utf8_strict(two) != iconv_strict(two);
      mismatches += gb_to_utf8_strict(two + "z") != iconv_strict(two + "z");
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Four-byte sequences, whole and cut short.
  for (const std::string& s : {utf8_to_gb("𠀀𪚥").value(), utf8_to_gb("a€b").value(), std::string("\x81\x30\x81\x30"),
                               std::string("\x81\x30\x81"), std::string("\x81\x30"), std::string("\x84\x31\xA5\x30")})
    EXPECT_EQ(gb_to_utf8_strict(s), iconv_strict(s)) << s;
}
