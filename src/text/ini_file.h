#pragma once
// The small settings files of the run directory (data/endpoints.ini, data/settings.ini): read whole or not at
// all, written whole through a temporary file so that a kill never leaves half a file.
//
// A line is blank, a comment (";" or "#"), a section "[name]" or "key = value" inside a section. A CR belongs
// only at the end of a line (CR LF): alone it would hide what follows it. No other control character but a
// tab, no line over 4096 bytes; a UTF-8 BOM may open the file.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnel::text {

struct IniValue {
  std::string value;
  int line = 0;  // where it stands, for an error that names it
};

using IniSection = std::map<std::string, IniValue, std::less<>>;

struct IniFile {
  enum class Read {
    missing,     // no such file: every value is its default
    whole,       // read and every line understood
    unreadable,  // there, but not read to its end
    bad_line,    // a line that is none of the above (bad_line tells which)
  };
  Read read = Read::missing;
  int bad_line = 0;
  // A key given twice keeps its last value.
  std::map<std::string, IniSection, std::less<>> sections;

  // The section's values; empty when there is no such section.
  const IniSection& section(std::string_view name) const;
  bool usable() const { return read == Read::missing || read == Read::whole; }
  // "第N行有误" or "无法读取", for a file that is not usable.
  std::string fault() const;
};

IniFile parse_ini(std::string_view text);

// A value that is a whole decimal number from `min` to `max` and nothing else ("5", not " 5", "5x" or "5.0").
std::optional<int> ini_number(std::string_view value, int min, int max);
IniFile read_ini_file(const std::filesystem::path& file);

// The text with the section's lines replaced by `values` (appended at the end when it is not there); every
// other line stays as it stands, comments and other sections included.
std::string replace_ini_section(std::string_view text, std::string_view section,
                                const std::vector<std::pair<std::string, std::string>>& values);

// Replaces the section in the file (see replace_ini_section), the file replaced whole. A file that is there but
// cannot be read is left as it is, since its other sections would be lost: false then, and when it cannot be
// written.
[[nodiscard]] bool write_ini_section(const std::filesystem::path& file, std::string_view section,
                                     const std::vector<std::pair<std::string, std::string>>& values);

// Makes `text` the file's content: written to a temporary file beside it, flushed, then renamed over it.
// Creates the folder. False, with the file as it was, when any step fails.
[[nodiscard]] bool write_file_whole(const std::filesystem::path& file, std::string_view text);

// The file's whole content; false when it is not there or cannot be read to its end.
[[nodiscard]] bool read_file_whole(const std::filesystem::path& file, std::string& text);

}  // namespace varnel::text
