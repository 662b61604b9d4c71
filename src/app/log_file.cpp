#include "app/log_file.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "text/encoding.h"
#include "text/utf8_path.h"

namespace varnel::app {

std::string log_file_path(const std::string& run_dir, const text::LocalTime& closing) {
  return run_dir + "/操作日志/" + text::date_text(closing) + ".txt";
}

bool append_run_log(const std::string& run_dir, const text::LocalTime& closing, const std::string& log_text) {
  // A log that cannot be converted is not written at all rather than written in another encoding.
  const std::optional<std::string> gb_text = text::utf8_to_gb(log_text);
  if (!gb_text) return false;
  std::error_code ec;
  std::filesystem::create_directories(text::utf8_path(run_dir + "/操作日志"), ec);
  // Appending keeps every earlier run of the day, even one whose text holds a zero byte.
  std::ofstream out(text::utf8_path(log_file_path(run_dir, closing)), std::ios::binary | std::ios::app);
  if (!out) return false;
  out << *gb_text;
  return static_cast<bool>(out.flush());
}

std::string running_log_path(const std::string& run_dir) { return run_dir + "/操作日志/.running.txt"; }

RunningLog::~RunningLog() {
  if (file_) std::fclose(file_);
}

bool RunningLog::open() {
  std::error_code ec;
  std::filesystem::create_directories(text::utf8_path(run_dir_ + "/操作日志"), ec);
  file_ = text::open_file(running_log_path(run_dir_), "ab");
  return file_ != nullptr;
}

void RunningLog::append(const std::string& line) {
  if (!file_) return;
  const std::optional<std::string> bytes = text::utf8_to_gb(line);
  if (!bytes) return;
  std::fwrite(bytes->data(), 1, bytes->size(), file_);
  std::fflush(file_);
}

void RunningLog::finish() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  std::filesystem::remove(text::utf8_path(running_log_path(run_dir_)), ec);
}

namespace {

// A number that fills `text` exactly.
std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The date at the head of a log line: 2024年3月5日...
std::optional<text::LocalTime> line_date(std::string_view line) {
  static constexpr std::string_view marks[] = {"年", "月", "日"};
  std::optional<int> parts[3];
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = line.find(marks[i]);
    if (at == std::string_view::npos) return std::nullopt;
    parts[i] = whole_number(line.substr(0, at));
    line.remove_prefix(at + marks[i].size());
  }
  if (!parts[0] || !parts[1] || !parts[2] || *parts[1] < 1 || *parts[1] > 12 || *parts[2] < 1 || *parts[2] > 31)
    return std::nullopt;
  return text::LocalTime{*parts[0], *parts[1], *parts[2]};
}

}  // namespace

bool recover_unfinished_run(const std::string& run_dir, const text::LocalTime& today) {
  const std::string path = running_log_path(run_dir);
  std::ifstream in(text::utf8_path(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  in.close();
  std::optional<std::string> decoded = text::gb_to_utf8(bytes.str());
  if (!decoded) return false;
  std::string log_text = std::move(*decoded);
  // A line cut short by the crash still ends its line, so the next run's text starts on one of its own.
  if (!log_text.empty() && !log_text.ends_with("\r\n")) log_text += "\r\n";
  // The last line that was written whole; a crash can cut the very last one short.
  std::optional<text::LocalTime> date;
  std::istringstream lines(log_text);
  for (std::string line; std::getline(lines, line);)
    if (auto d = line_date(line)) date = d;
  if (!append_run_log(run_dir, date.value_or(today), log_text)) return true;
  std::error_code ec;
  std::filesystem::remove(text::utf8_path(path), ec);
  return true;
}

}  // namespace varnel::app
