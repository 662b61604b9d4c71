// The text layer's own GB18030 converter against the system's iconv (GB18030) on every sequence of one, two and
// four bytes and on every Unicode scalar value, and on byte soup in both directions.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "iconv_reference.h"
#include "text/encoding.h"

namespace {

using varnel::testing::IconvReference;
using namespace varnel::text;

const std::string kReplacement = "\xEF\xBF\xBD";

// Sequences are compared in batches, each sequence followed by a line break, so that iconv is asked once a
// batch; a batch that differs is searched for the first sequence that does.
struct Batch {
  std::vector<std::string> sequences;
  std::string joined() const {
    std::string all;
    for (const std::string& s : sequences) all += s + '\n';
    return all;
  }
};

std::string hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    out += buf;
  }
  return out;
}

// Every batch of `batches` decodes (strictly and with replacements) as iconv decodes it; names the first
// sequence that does not.
void expect_decoding_as_iconv(const std::vector<Batch>& batches) {
  IconvReference iconv("UTF-8", "GB18030");
  int differing = 0;
  for (const Batch& batch : batches) {
    const std::string all = batch.joined();
    if (gb_to_utf8_strict(all) == iconv.strict(all) && gb_to_utf8(all) == iconv.replacing(all, kReplacement)) continue;
    for (const std::string& s : batch.sequences) {
      if (gb_to_utf8_strict(s) == iconv.strict(s) && gb_to_utf8(s) == iconv.replacing(s, kReplacement)) continue;
      if (++differing <= 10) ADD_FAILURE() << "GB18030 " << hex(s) << " decodes otherwise than with iconv";
    }
  }
  EXPECT_EQ(differing, 0);
}

std::string byte(int b) { return std::string(1, static_cast<char>(b)); }

TEST(Gb18030, DecodesEveryOneAndTwoByteSequenceAsIconv) {
  std::vector<Batch> batches(1);
  for (int b = 0; b <= 0xFF; ++b) batches[0].sequences.push_back(byte(b));
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    Batch& row = batches.emplace_back();
    for (int trail = 0; trail <= 0xFF; ++trail) row.sequences.push_back(byte(lead) + byte(trail));
  }
  expect_decoding_as_iconv(batches);
}

TEST(Gb18030, DecodesEveryFourByteSequenceAsIconv) {
  std::vector<Batch> batches;
  for (int b0 = 0x81; b0 <= 0xFE; ++b0)
    for (int b1 = 0x30; b1 <= 0x39; ++b1) {
      Batch& batch = batches.emplace_back();
      for (int b2 = 0x81; b2 <= 0xFE; ++b2)
        for (int b3 = 0x30; b3 <= 0x39; ++b3) batch.sequences.push_back(byte(b0) + byte(b1) + byte(b2) + byte(b3));
    }
  expect_decoding_as_iconv(batches);
}

std::string utf8(char32_t cp) {
  if (cp < 0x80) return byte(static_cast<int>(cp));
  if (cp < 0x800) return byte(0xC0 | cp >> 6) + byte(0x80 | (cp & 0x3F));
  if (cp < 0x10000) return byte(0xE0 | cp >> 12) + byte(0x80 | (cp >> 6 & 0x3F)) + byte(0x80 | (cp & 0x3F));
  return byte(0xF0 | cp >> 18) + byte(0x80 | (cp >> 12 & 0x3F)) + byte(0x80 | (cp >> 6 & 0x3F)) +
         byte(0x80 | (cp & 0x3F));
}

TEST(Gb18030, EncodesEveryScalarValueAsIconv) {
  IconvReference iconv("GB18030", "UTF-8");
  int differing = 0;
  for (char32_t first = 0; first <= 0x10FFFF; first += 0x1000) {
    std::string block;
    for (char32_t cp = first; cp < first + 0x1000; ++cp)
      if (cp < 0xD800 || cp > 0xDFFF) block += utf8(cp);
    if (utf8_to_gb(block) == iconv.replacing(block, "?")) continue;
    for (char32_t cp = first; cp < first + 0x1000; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      if (utf8_to_gb(utf8(cp)) != iconv.replacing(utf8(cp), "?") && ++differing <= 10)
        ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(cp) << " encodes otherwise than with iconv";
    }
  }
  EXPECT_EQ(differing, 0);
}

// Bytes a hostile page or file could carry: cut-short and unused codes among real characters, in both
// directions, so that each invalid byte is replaced where iconv replaces it.
std::string soup(uint32_t seed, size_t size, const std::function<std::string(uint32_t)>& piece) {
  std::string out;
  while (out.size() < size) {
    seed = seed * 1664525u + 1013904223u;
    out += piece(seed >> 8);
  }
  return out;
}

TEST(Gb18030, ReplacesInvalidInputWhereIconvDoes) {
  const std::vector<std::string> gb_pieces = {"a",
                                              "\x81",
                                              "\x81\x30",
                                              "\x81\x30\x81",
                                              "\xBF\xA8",
                                              "\x81\x30\x81\x30",
                                              "\x84\x31\xA4\x39",
                                              "\x84\x31\xA5\x30",
                                              "\x85\x30\x81\x30",
                                              "\x82\x35\x90\x37",
                                              "\xE3\x32\x9A\x35",
                                              "\xE3\x32\x9A\x36",
                                              "\x80",
                                              "\xFF",
                                              "\xFE\x7F",
                                              "\x95\x32\x82\x36",
                                              "\x90"};
  const std::string gb = soup(7, 1 << 16, [&](uint32_t r) { return gb_pieces[r % gb_pieces.size()]; });
  IconvReference gb_iconv("UTF-8", "GB18030");
  EXPECT_EQ(gb_to_utf8(gb), gb_iconv.replacing(gb, kReplacement));

  const std::vector<std::string> utf8_pieces = {"a",          "卡",           "𠀀",
                                                "\xC0\xAF",   "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                                "\xE5\x8D",   "\x80",         "\xF8\x88\x80\x80\x80",
                                                "\xC2",       utf8(0xE78D),   utf8(0xE7C7),
                                                utf8(0xFFFF), "\xFE"};
  const std::string text = soup(11, 1 << 16, [&](uint32_t r) { return utf8_pieces[r % utf8_pieces.size()]; });
  IconvReference utf8_iconv("GB18030", "UTF-8");
  EXPECT_EQ(utf8_to_gb(text), utf8_iconv.replacing(text, "?"));
}

}  // namespace
