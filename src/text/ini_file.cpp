#include "text/ini_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

namespace varnel::text {
namespace {

constexpr size_t kMaxLineBytes = 4096;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool clean_line(std::string_view raw) {
  if (raw.size() > kMaxLineBytes) return false;
  if (raw.ends_with('\r')) raw.remove_suffix(1);
  return std::none_of(raw.begin(), raw.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7F;
  });
}

// Splits the text into lines, the line break left out; the last line may lack one.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    out.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return out;
}

// The section a line opens, or none when it opens none.
std::optional<std::string_view> section_name(std::string_view line) {
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return trim(line.substr(1, line.size() - 2));
}

}  // namespace

const IniSection& IniFile::section(std::string_view name) const {
  static const IniSection none;
  const auto it = sections.find(name);
  return it == sections.end() ? none : it->second;
}

std::string IniFile::fault() const {
  return read == Read::bad_line ? "第" + std::to_string(bad_line) + "行有误" : "无法读取";
}

IniFile parse_ini(std::string_view text) {
  IniFile out;
  out.read = IniFile::Read::whole;
  auto fail = [&out](int number) {
    IniFile bad;
    bad.read = IniFile::Read::bad_line;
    bad.bad_line = number;
    return bad;
  };
  std::optional<std::string> section;
  const std::vector<std::string_view> lines = lines_of(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    if (!clean_line(lines[i])) return fail(number);
    std::string_view line = trim(lines[i]);
    if (number == 1 && line.starts_with(kBom)) line = trim(line.substr(kBom.size()));
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::optional<std::string_view> name = section_name(line);
      if (!name) return fail(number);
      section = std::string(*name);
      out.sections[*section];
      continue;
    }
    const size_t eq = line.find('=');
    if (!section || eq == std::string_view::npos) return fail(number);
    out.sections[*section][std::string(trim(line.substr(0, eq)))] = {std::string(trim(line.substr(eq + 1))), number};
  }
  return out;
}

bool read_file_whole(const std::filesystem::path& file, std::string& text) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  text.assign(std::istreambuf_iterator<char>(in), {});
  // A read error looks like the end of the file: the size tells them apart.
  const auto size = std::filesystem::file_size(file, ec);
  return in && !ec && text.size() == size;
}

std::optional<int> ini_number(std::string_view value, int min, int max) {
  int number = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (ec != std::errc() || end != value.data() + value.size() || number < min || number > max) return std::nullopt;
  return number;
}

IniFile read_ini_file(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found) return {};
  std::string text;
  if (!read_file_whole(file, text)) {
    IniFile unreadable;
    unreadable.read = IniFile::Read::unreadable;
    return unreadable;
  }
  return parse_ini(text);
}

std::string replace_ini_section(std::string_view text, std::string_view section,
                                const std::vector<std::pair<std::string, std::string>>& values) {
  std::string block = "[" + std::string(section) + "]\n";
  for (const auto& [key, value] : values) block += key + " = " + value + "\n";
  std::string out;
  bool inside = false;
  bool placed = false;
  for (std::string_view raw : lines_of(text)) {
    std::string_view line = trim(raw);
    if (out.empty() && line.starts_with(kBom)) line = trim(line.substr(kBom.size()));
    if (const std::optional<std::string_view> name = section_name(line)) {
      inside = *name == section;
      if (inside && !placed) {
        out += block;
        placed = true;
      }
      if (inside) continue;
    }
    if (inside) continue;
    out.append(raw);
    out += '\n';
  }
  if (!placed) {
    if (!out.empty() && !out.ends_with("\n\n")) out += '\n';
    out += block;
  }
  return out;
}

bool write_ini_section(const std::filesystem::path& file, std::string_view section,
                       const std::vector<std::pair<std::string, std::string>>& values) {
  std::string text;
  std::error_code ec;
  if (std::filesystem::exists(file, ec) && !read_file_whole(file, text)) return false;
  return write_file_whole(file, replace_ini_section(text, section, values));
}

bool write_file_whole(const std::filesystem::path& file, std::string_view text) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, file, ec);
  if (!ec) return true;
  std::filesystem::remove(temporary, ec);
  return false;
}

}  // namespace varnel::text
