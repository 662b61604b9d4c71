#include "text/encoding.h"

#include "text/gb18030.h"

namespace varnel::text {
namespace {

// Length of the UTF-8 encoding of one Unicode scalar value at the start of `s` (setting `cp`), or 0 when the
// bytes there are not one: overlong forms, surrogates and values past U+10FFFF are not.
unsigned utf8_scalar(std::string_view s, char32_t& cp) {
  const auto c = static_cast<unsigned char>(s[0]);
  unsigned len;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (unsigned k = 1; k < len; ++k) {
    const auto t = static_cast<unsigned char>(s[k]);
    if ((t & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (t & 0x3F);
  }
  static constexpr char32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void append_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  char bytes[4];
  size_t len = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
  static constexpr unsigned char lead_mark[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (size_t k = len - 1; k > 0; --k, cp >>= 6) bytes[k] = static_cast<char>(0x80 | (cp & 0x3F));
  bytes[0] = static_cast<char>(lead_mark[len] | cp);
  out.append(bytes, len);
}

// Length of the run of ASCII bytes from `i`: it passes over unchanged in either direction.
size_t ascii_run(std::string_view s, size_t i) {
  size_t end = i;
  while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80) ++end;
  return end - i;
}

// A sequence that is not GB18030 (or is cut short) either ends the decoding (strict) or becomes U+FFFD for
// its first byte, the decoding going on from the next one.
std::optional<std::string> decode_gb(std::string_view gb, bool strict) {
  std::string out;
  out.reserve(gb.size() * 3 / 2 + 16);
  for (size_t i = 0; i < gb.size();) {
    const size_t run = ascii_run(gb, i);
    out.append(gb.data() + i, run);
    i += run;
    if (i == gb.size()) break;
    char32_t cp = 0;
    const unsigned used = gb18030::decode(gb.substr(i), cp);
    if (used == 0 && strict) return std::nullopt;
    append_utf8(used == 0 ? 0xFFFD : cp, out);
    i += used == 0 ? 1 : used;
  }
  return out;
}

}  // namespace

std::optional<std::string> gb_to_utf8(std::string_view gb) { return decode_gb(gb, false); }

std::optional<std::string> gb_to_utf8_strict(std::string_view gb) { return decode_gb(gb, true); }

std::optional<std::string> utf8_to_gb(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 16);
  for (size_t i = 0; i < utf8.size();) {
    const size_t run = ascii_run(utf8, i);
    out.append(utf8.data() + i, run);
    i += run;
    if (i == utf8.size()) break;
    char32_t cp = 0;
    const unsigned used = utf8_scalar(utf8.substr(i), cp);
    if (used != 0 && gb18030::encode(cp, out)) {
      i += used;
    } else {
      // Invalid UTF-8, or a code point GB18030 has no code for: one "?" for its first byte.
      out += '?';
      ++i;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view s) {
  char32_t cp = 0;
  for (size_t i = 0; i < s.size();) {
    const unsigned used = utf8_scalar(s.substr(i), cp);
    if (used == 0) return false;
    i += used;
  }
  return true;
}

std::string_view until_nul(std::string_view bytes) {
  size_t z = bytes.find('\0');
  return z == std::string_view::npos ? bytes : bytes.substr(0, z);
}

}  // namespace varnel::text
