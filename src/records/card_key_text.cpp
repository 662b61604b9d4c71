#include "records/card_key_text.h"

#include "text/encoding.h"

namespace varnel::records {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Calls `part` with each part in order until it returns false.
template <typename Part>
void for_each_part(std::string_view text, std::string_view separator, Part part) {
  if (separator.empty()) {
    if (!text.empty()) part(text);
    return;
  }
  size_t start = 0;
  for (size_t match = text.find(separator); match != std::string_view::npos; match = text.find(separator, start)) {
    if (!part(text.substr(start, match - start))) return;
    start = match + separator.size();
  }
  if (start < text.size()) part(text.substr(start));
}

}  // namespace

std::optional<std::string> decode_card_key_text(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  if (bytes.starts_with(kByteOrderMark) && text::is_valid_utf8(bytes.substr(kByteOrderMark.size())))
    return std::string(bytes.substr(kByteOrderMark.size()));
  // Plain ASCII reads the same in both encodings.
  if (text::is_valid_utf8(bytes)) return std::string(bytes);
  return text::gb_to_utf8_strict(bytes);
}

std::vector<std::string_view> split_at(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  for_each_part(text, separator, [&](std::string_view p) {
    parts.push_back(p);
    return true;
  });
  return parts;
}

std::optional<KeyPair> split_key_line(std::string_view line, std::string_view separator) {
  std::string_view parts[2];
  int count = 0;
  // A third part already decides the line, so the scan stops there.
  for_each_part(line, separator, [&](std::string_view p) {
    if (count < 2) parts[count] = p;
    return ++count <= 2;
  });
  if (count != 2) return std::nullopt;
  return KeyPair{parts[0], parts[1]};
}

std::optional<std::vector<KeyPair>> split_key_lines(std::string_view text, std::string_view separator) {
  std::vector<KeyPair> keys;
  bool ok = true;
  for_each_part(text, "\r\n", [&](std::string_view line) {
    auto key = split_key_line(line, separator);
    if (key) keys.push_back(*key);
    return ok = key.has_value();
  });
  if (!ok) return std::nullopt;
  return keys;
}

}  // namespace varnel::records
