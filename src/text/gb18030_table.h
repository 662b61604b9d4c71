#pragma once
// The GB18030 one- and two-byte codes as the build host's iconv decodes them, written at build time by
// tools/gb18030_table (the generated gb18030_table.cpp is never kept in the sources).

namespace varnel::text::gb18030 {

// Bytes 0x80..0xFF alone: the code point, kLead for the first byte of a longer sequence, 0 for no character.
inline constexpr char32_t kLead = 0xFFFFFFFF;
extern const char32_t kSingle[0x80];

// Lead bytes 0x81..0xFE, trail bytes 0x40..0xFE: the code point, or 0 for no character.
inline constexpr int kFirstLead = 0x81, kLeads = 0xFE - 0x81 + 1;
inline constexpr int kFirstTrail = 0x40, kTrails = 0xFE - 0x40 + 1;
extern const char32_t kPair[kLeads][kTrails];

}  // namespace varnel::text::gb18030
