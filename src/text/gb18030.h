#pragma once
// GB18030 one character at a time, the same on every platform: the one- and two-byte codes come from a table
// made at build time, the four-byte codes are computed.

#include <string>
#include <string_view>

namespace varnel::text::gb18030 {

// The character at the start of `bytes`: its size in bytes with `cp` set, or 0 when the bytes there are not a
// whole GB18030 character (invalid or cut short).
unsigned decode(std::string_view bytes, char32_t& cp);

// Appends the GB18030 bytes of `cp`, or appends nothing and answers false when GB18030 has no code for it.
bool encode(char32_t cp, std::string& out);

}  // namespace varnel::text::gb18030
