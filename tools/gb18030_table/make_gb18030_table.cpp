// make_gb18030_table OUTPUT.cpp
// Asks the host's iconv for every GB18030 sequence of one byte and of two bytes and writes what each decodes
// to, in the layout of src/text/gb18030_table.h.

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr unsigned long kLead = 0xFFFFFFFF;  // gb18030_table.h: the start of a longer sequence

// The code point the bytes decode to as one character, kLead when they are the start of a longer one, 0 when
// they are not GB18030.
unsigned long decode(iconv_t cd, std::string bytes) {
  char32_t out[2] = {};
  char* src = bytes.data();
  char* dst = reinterpret_cast<char*>(out);
  size_t src_left = bytes.size(), dst_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1))
    return src_left == 0 && dst_left == sizeof out - sizeof out[0] ? out[0] : 0;
  return errno == EINVAL ? kLead : 0;
}

// The decodings of `lead` followed by each byte of first..last, as the braced initialiser of one array.
void write_row(std::ofstream& out, iconv_t cd, const std::string& lead, int first, int last) {
  out << "{";
  for (int b = first; b <= last; ++b) {
    if ((b - first) % 8 == 0) out << "\n    ";
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%lX,", decode(cd, lead + static_cast<char>(b)));
    out << hex;
  }
  out << "\n}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_gb18030_table OUTPUT.cpp\n");
    return 2;
  }
  iconv_t cd = iconv_open("UTF-32LE", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("make_gb18030_table: the host's iconv has no GB18030");
    return 1;
  }
  std::ofstream out(argv[1]);
  out << "// Generated at build time from the build host's iconv by make_gb18030_table; do not edit.\n"
         "#include \"text/gb18030_table.h\"\n\n"
         "namespace varnel::text::gb18030 {\n\n"
         "const char32_t kSingle[0x80] = ";
  write_row(out, cd, "", 0x80, 0xFF);
  out << ";\n\nconst char32_t kPair[kLeads][kTrails] = {\n";
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    write_row(out, cd, std::string(1, static_cast<char>(lead)), 0x40, 0xFE);
    out << ",\n";
  }
  out << "};\n\n}  // namespace varnel::text::gb18030\n";
  iconv_close(cd);
  out.close();
  if (!out) {
    std::perror("make_gb18030_table: cannot write the table");
    return 1;
  }
  return 0;
}
