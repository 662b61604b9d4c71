#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "records/card_key_text.h"
#include "text/encoding.h"
#include "text/gbk_search.h"

namespace varnel::records {
namespace {

using Parts = std::vector<std::string>;

Parts strings(const std::vector<std::string_view>& views) { return Parts(views.begin(), views.end()); }

struct SplitCase {
  std::string text, separator;
  Parts parts;
};

TEST(CardKeyText, SplitsAtEverySeparatorKeepingATailOnlyWhenNotEmpty) {
  const SplitCase cases[] = {
      {"", "@", {}},
      {"a@b", "@", {"a", "b"}},
      {"a@", "@", {"a"}},
      {"@b", "@", {"", "b"}},
      {"a@b@c", "@", {"a", "b", "c"}},
      {"a@@b", "@", {"a", "", "b"}},
      {"a@b@", "@", {"a", "b"}},
      {" a @ b ", "@", {" a ", " b "}},
      {"a----b", "----", {"a", "b"}},
      {"a---b", "----", {"a---b"}},
      {"a-----b", "----", {"a", "-b"}},
      {"x@1\r\ny@2\r\n", "\r\n", {"x@1", "y@2"}},
      {"x@1\r\n\r\ny@2", "\r\n", {"x@1", "", "y@2"}},
      {"x@1\ny@2\n", "\r\n", {"x@1\ny@2\n"}},
      {"\r\n", "\r\n", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(strings(split_at(c.text, c.separator)), c.parts) << c.text;
}

TEST(CardKeyText, ALineIsAKeyOnlyWhenItCutsIntoExactlyTwoParts) {
  const std::pair<std::string, std::optional<KeyPair>> cases[] = {
      {"user@pass", KeyPair{"user", "pass"}},
      {"@pass", KeyPair{"", "pass"}},
      {"user@pass@", KeyPair{"user", "pass"}},
      {" user @ pass ", KeyPair{" user ", " pass "}},
      {"user@", std::nullopt},
      {"user", std::nullopt},
      {"", std::nullopt},
      {"a@b@c", std::nullopt},
      {"a@@b", std::nullopt},
      {"a@b\nc@d", std::nullopt},
  };
  for (const auto& [line, pair] : cases) EXPECT_EQ(split_key_line(line, "@"), pair) << line;
}

// Cuts GBK bytes the way the bytes themselves are scanned: one character at a time, a match only at a
// character boundary, the tail kept only when not empty.
Parts split_gbk_bytes(std::string_view bytes, std::string_view separator) {
  Parts parts;
  size_t start = 0;
  for (size_t m = text::gbk_find(bytes, separator); m != std::string_view::npos;
       m = text::gbk_find(bytes, separator, start)) {
    parts.push_back(text::gb_to_utf8(bytes.substr(start, m - start)).value());
    start = m + separator.size();
  }
  if (start < bytes.size()) parts.push_back(text::gb_to_utf8(bytes.substr(start)).value());
  return parts;
}

TEST(CardKeyText, CuttingTheDecodedTextMatchesCuttingTheGbkBytes) {
  // 丂 is 81 40 in GBK, so "@" (40) is a valid trail byte; 𠀀 is a four-byte sequence.
  const std::string texts[] = {
      "丂@乕",         "帐号丂@密码",          "丂丂丂",      "测试@密码@", "@丂", "𠀀@0",
      "一----二---三", "甲@乙\r\n丙丂@丁\r\n", "丂\r\n\r\n@",
  };
  const std::string separators[] = {"@", "----", "\r\n", "丂", "-"};
  for (const auto& t : texts) {
    const std::string gbk = text::utf8_to_gb(t).value();
    ASSERT_EQ(text::gb_to_utf8(gbk).value(), t);
    for (const auto& sep : separators)
      EXPECT_EQ(strings(split_at(t, sep)), split_gbk_bytes(gbk, text::utf8_to_gb(sep).value())) << t << " / " << sep;
  }
  // The byte search alone would have cut 丂 apart.
  EXPECT_EQ(std::string_view(text::utf8_to_gb("丂").value()).find('@'), 1u);
  EXPECT_EQ(split_key_line("丂@乕", "@"), (KeyPair{"丂", "乕"}));
}

TEST(CardKeyText, DecodesGbkAndUtf8AndRefusesWhatIsNeither) {
  const std::string gbk = text::utf8_to_gb("张三@密码").value();
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {gbk, "张三@密码"},
      {"\xEF\xBB\xBF张三@密码", "张三@密码"},
      {"张三@密码", "张三@密码"},
      {"\xEF\xBB\xBF", ""},
      {"", ""},
      {"user@pass\r\n", "user@pass\r\n"},
      {"\xFF\xFE@\x80", std::nullopt},
      {std::string("user@pass\r\n\0\0", 13), std::nullopt},
      {std::string("a\0@\0b\0", 6), std::nullopt},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(decode_card_key_text(bytes), text) << bytes;
}

}  // namespace
}  // namespace varnel::records
