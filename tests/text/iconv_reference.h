#pragma once
// The system's iconv converting as the text layer once did, to hold the text layer's own converter to (tests)
// and to measure it against (bench): an invalid or cut-short sequence either ends the conversion (strict) or
// becomes the replacement for its first byte, the conversion going on from the next one.

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace varnel::testing {

class IconvReference {
 public:
  IconvReference(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no such conversion");
  }
  ~IconvReference() { iconv_close(cd_); }
  IconvReference(const IconvReference&) = delete;
  IconvReference& operator=(const IconvReference&) = delete;

  std::optional<std::string> strict(std::string_view in) { return convert(in, true, {}); }
  std::string replacing(std::string_view in, std::string_view replacement) { return *convert(in, false, replacement); }

 private:
  std::optional<std::string> convert(std::string_view in, bool strict, std::string_view replacement) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buf[4096];
    while (src_left > 0) {
      char* dst = buf;
      size_t dst_left = sizeof buf;
      const size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
      if (strict) return std::nullopt;
      out.append(replacement);
      ++src;
      --src_left;
    }
    return out;
  }

  iconv_t cd_;
};

}  // namespace varnel::testing
