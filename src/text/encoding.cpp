#include "text/encoding.h"

#include <iconv.h>
#include <cerrno>

namespace varnel::text {
namespace {

// Converts with iconv; on an invalid sequence either gives up (strict) or writes the replacement and
// skips one input byte.
std::optional<std::string> convert(const char* to, const char* from, std::string_view in, bool strict,
                                   std::string_view replacement) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  out.reserve(in.size() * 3 / 2 + 16);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char buf[4096];
  bool ok = true;
  while (src_left > 0) {
    char* dst = buf;
    size_t dst_left = sizeof buf;
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (strict) {
      ok = false;
      break;
    }
    // EILSEQ or EINVAL (truncated sequence at the end): replace one byte and go on.
    out.append(replacement);
    ++src;
    --src_left;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

// The UTF-8 of every GB18030 sequence of one or two bytes, asked of iconv once so that the fast decoder
// below agrees with it byte for byte; the rare four-byte sequences still go to iconv one by one.
class GbTable {
 public:
  struct Entry {
    unsigned char size = 0;  // 0: not a character; kLonger: the start of a longer sequence
    char utf8[4] = {};
  };
  static constexpr unsigned char kLonger = 0xFF;

  GbTable() {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (int b = 0x80; b <= 0xFF; ++b) {
      const char one[] = {static_cast<char>(b)};
      single_[b - 0x80] = ask(cd, one, 1);
      if (single_[b - 0x80].size != kLonger) continue;
      for (int t = 0; t <= 0xFF; ++t) {
        const char two[] = {static_cast<char>(b), static_cast<char>(t)};
        pair_[(b - 0x80) * 256 + t] = ask(cd, two, 2);
      }
    }
    iconv_close(cd);
    ready_ = true;
  }

  bool ready() const { return ready_; }
  const Entry& single(unsigned char b) const { return single_[b - 0x80]; }
  const Entry& pair(unsigned char lead, unsigned char trail) const { return pair_[(lead - 0x80) * 256 + trail]; }

 private:
  static Entry ask(iconv_t cd, const char* bytes, size_t size) {
    Entry e;
    char* src = const_cast<char*>(bytes);
    char* dst = e.utf8;
    size_t src_left = size, dst_left = sizeof e.utf8;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1) && src_left == 0)
      e.size = static_cast<unsigned char>(dst - e.utf8);
    else if (errno == EINVAL)
      e.size = kLonger;
    return e;
  }

  Entry single_[0x80];
  Entry pair_[0x80 * 256];
  bool ready_ = false;
};

const GbTable& gb_table() {
  static const GbTable table;
  return table;
}

}  // namespace

std::optional<std::string> gb_to_utf8(std::string_view gb) {
  return convert("UTF-8", "GB18030", gb, false, "\xEF\xBF\xBD");
}

std::optional<std::string> gb_to_utf8_strict(std::string_view gb) {
  const GbTable& table = gb_table();
  if (!table.ready()) return convert("UTF-8", "GB18030", gb, true, {});
  std::string out;
  out.reserve(gb.size() * 3 / 2 + 16);
  const size_t n = gb.size();
  for (size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(gb[i]);
    if (b < 0x80) {
      // A run of ASCII goes over in one piece.
      size_t end = i + 1;
      while (end < n && static_cast<unsigned char>(gb[end]) < 0x80) ++end;
      out.append(gb.data() + i, end - i);
      i = end;
      continue;
    }
    const GbTable::Entry* e = &table.single(b);
    size_t used = 1;
    if (e->size == GbTable::kLonger) {
      if (i + 1 >= n) return std::nullopt;
      e = &table.pair(b, static_cast<unsigned char>(gb[i + 1]));
      used = 2;
    }
    if (e->size == GbTable::kLonger) {
      if (i + 4 > n) return std::nullopt;
      auto four = convert("UTF-8", "GB18030", gb.substr(i, 4), true, {});
      if (!four) return std::nullopt;
      out += *four;
      i += 4;
      continue;
    }
    if (e->size == 0) return std::nullopt;
    out.append(e->utf8, e->size);
    i += used;
  }
  return out;
}

std::optional<std::string> utf8_to_gb(std::string_view utf8) { return convert("GB18030", "UTF-8", utf8, false, "?"); }

bool is_valid_utf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    unsigned cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    static constexpr unsigned min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string_view until_nul(std::string_view bytes) {
  size_t z = bytes.find('\0');
  return z == std::string_view::npos ? bytes : bytes.substr(0, z);
}

}  // namespace varnel::text
