#include "text/gb18030.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "text/gb18030_table.h"

namespace varnel::text::gb18030 {
namespace {

// Four-byte codes b0 b1 b2 b3 count in order: b3 fastest (0x30..0x39), then b2 (0x81..0xFE), b1, b0.
constexpr uint32_t kFourByteSpan = 10 * 126 * 10;  // codes per first byte
// The code points of the basic plane that the first edition gave neither one nor two bytes, in order, have
// the four-byte codes 0x81308130..0x8431A439; the supplementary planes have 0x90308130 onwards.
constexpr uint32_t kBmpSlots = 39420;
constexpr uint32_t kSupplementaryFirst = (0x90 - 0x81) * kFourByteSpan;
constexpr uint16_t kNoSlot = 0xFFFF;

// Two-byte codes that held a private-use code point in the first edition and a real character since. The
// four-byte order stays that of the first edition. The 2005 edition gave U+1E3F's four-byte code to the
// private-use code point it displaced; the later moves leave the four-byte code unused and the displaced code
// point without a code.
struct Revision {
  uint16_t code;
  char32_t former;
  bool swapped;
};
constexpr Revision kRevisions[] = {
    {0xA8BC, 0xE7C7, true},  {0xA6D9, 0xE78D, false}, {0xA6DA, 0xE78E, false}, {0xA6DB, 0xE78F, false},
    {0xA6DC, 0xE790, false}, {0xA6DD, 0xE791, false}, {0xA6DE, 0xE792, false}, {0xA6DF, 0xE793, false},
    {0xA6EC, 0xE794, false}, {0xA6ED, 0xE795, false}, {0xA6F3, 0xE796, false}, {0xFE51, 0xE816, false},
    {0xFE52, 0xE817, false}, {0xFE53, 0xE818, false}, {0xFE59, 0xE81E, false}, {0xFE61, 0xE826, false},
    {0xFE66, 0xE82B, false}, {0xFE67, 0xE82C, false}, {0xFE6C, 0xE831, false}, {0xFE6D, 0xE832, false},
    {0xFE76, 0xE83B, false}, {0xFE7E, 0xE843, false}, {0xFE90, 0xE854, false}, {0xFE91, 0xE855, false},
    {0xFEA0, 0xE864, false},
};

char32_t pair(uint16_t code) { return kPair[(code >> 8) - kFirstLead][(code & 0xFF) - kFirstTrail]; }

bool is_surrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// The encoding side of the two-byte table and both sides of the four-byte codes of the basic plane.
struct Tables {
  std::array<uint16_t, 0x10000> two_byte{};  // 0: none
  std::vector<std::pair<char32_t, uint16_t>> two_byte_supplementary;
  std::array<uint16_t, kBmpSlots> slot_cp{};  // 0: an unused code
  std::array<uint16_t, 0x10000> cp_slot{};

  Tables() {
    for (int lead = 0; lead < kLeads; ++lead)
      for (int trail = 0; trail < kTrails; ++trail)
        add_two_byte(kPair[lead][trail], (lead + kFirstLead) << 8 | (trail + kFirstTrail));
    place_four_byte();
  }

  void add_two_byte(char32_t cp, int code) {
    if (cp == 0) return;
    if (cp > 0xFFFF)
      two_byte_supplementary.emplace_back(cp, static_cast<uint16_t>(code));
    else if (two_byte[cp] == 0)
      two_byte[cp] = static_cast<uint16_t>(code);
  }

  void place_four_byte() {
    std::vector<bool> first_edition(0x10000);
    for (char32_t cp = 0; cp < 0x10000; ++cp) first_edition[cp] = two_byte[cp] != 0;
    for (const Revision& r : kRevisions) {
      const char32_t now = pair(r.code);
      if (now == r.former) continue;
      first_edition[r.former] = true;
      if (now <= 0xFFFF) first_edition[now] = false;
    }
    cp_slot.fill(kNoSlot);
    uint32_t slot = 0;
    for (char32_t cp = 0x80; cp < 0x10000 && slot < kBmpSlots; ++cp) {
      if (is_surrogate(cp) || first_edition[cp]) continue;
      slot_cp[slot] = static_cast<uint16_t>(cp);
      cp_slot[cp] = static_cast<uint16_t>(slot++);
    }
    for (const Revision& r : kRevisions) {
      const char32_t now = pair(r.code);
      if (now == r.former || now > 0xFFFF || cp_slot[now] == kNoSlot) continue;
      const uint16_t moved = cp_slot[now];
      slot_cp[moved] = r.swapped ? static_cast<uint16_t>(r.former) : 0;
      if (r.swapped) cp_slot[r.former] = moved;
      cp_slot[now] = kNoSlot;
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

unsigned decode_four(std::string_view b, char32_t& cp) {
  if (b.size() < 4) return 0;
  const auto u = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
  if (u(2) < 0x81 || u(2) > 0xFE || u(3) < 0x30 || u(3) > 0x39) return 0;
  const uint32_t index = ((u(0) - 0x81) * 10 + (u(1) - 0x30)) * 1260 + (u(2) - 0x81) * 10 + (u(3) - 0x30);
  if (index < kBmpSlots) {
    cp = tables().slot_cp[index];
    return cp != 0 ? 4 : 0;
  }
  if (index < kSupplementaryFirst || index - kSupplementaryFirst > 0x10FFFF - 0x10000) return 0;
  cp = 0x10000 + (index - kSupplementaryFirst);
  return 4;
}

void append_four(uint32_t index, std::string& out) {
  char bytes[4];
  bytes[3] = static_cast<char>(0x30 + index % 10);
  index /= 10;
  bytes[2] = static_cast<char>(0x81 + index % 126);
  index /= 126;
  bytes[1] = static_cast<char>(0x30 + index % 10);
  bytes[0] = static_cast<char>(0x81 + index / 10);
  out.append(bytes, 4);
}

void append_two(uint16_t code, std::string& out) {
  out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

}  // namespace

unsigned decode(std::string_view bytes, char32_t& cp) {
  if (bytes.empty()) return 0;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  if (kSingle[lead - 0x80] != kLead) {
    cp = kSingle[lead - 0x80];
    return cp != 0 ? 1 : 0;
  }
  if (lead < kFirstLead || lead >= kFirstLead + kLeads || bytes.size() < 2) return 0;
  const auto trail = static_cast<unsigned char>(bytes[1]);
  if (trail >= 0x30 && trail <= 0x39) return decode_four(bytes, cp);
  if (trail < kFirstTrail || trail >= kFirstTrail + kTrails) return 0;
  cp = kPair[lead - kFirstLead][trail - kFirstTrail];
  return cp != 0 ? 2 : 0;
}

bool encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return true;
  }
  const Tables& t = tables();
  if (cp <= 0xFFFF) {
    if (t.two_byte[cp] != 0) {
      append_two(t.two_byte[cp], out);
      return true;
    }
    if (t.cp_slot[cp] == kNoSlot) return false;
    append_four(t.cp_slot[cp], out);
    return true;
  }
  if (cp > 0x10FFFF) return false;
  for (const auto& [supplementary, code] : t.two_byte_supplementary)
    if (supplementary == cp) {
      append_two(code, out);
      return true;
    }
  append_four(kSupplementaryFirst + (cp - 0x10000), out);
  return true;
}

}  // namespace varnel::text::gb18030
