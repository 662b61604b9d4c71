#include "sandbox/im/sim_im_faults.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string>

namespace varnel::sandbox {
namespace {

constexpr struct {
  std::string_view key;
  double ImFaults::*probability;
} kProbabilities[] = {
    {"misclick", &ImFaults::misclick},
    {"no_dialog", &ImFaults::no_dialog},
    {"wrong_chat", &ImFaults::wrong_chat},
    {"switch", &ImFaults::switch_chat},
};

template <typename Number>
bool whole_text_is(std::string_view text, Number& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool take(ImFaults& faults, std::string_view key, std::string_view value) {
  if (key == "seed") return whole_text_is(value, faults.seed);
  for (const auto& [name, probability] : kProbabilities) {
    if (key != name) continue;
    double p = 0;
    // Written the other way round, a NaN would pass.
    if (!whole_text_is(value, p) || !(p >= 0 && p <= 1)) return false;
    faults.*probability = p;
    return true;
  }
  return false;
}

}  // namespace

std::optional<ImFaults> parse_im_faults(std::string_view text) {
  ImFaults faults;
  std::set<std::string, std::less<>> seen;
  for (size_t start = 0; start <= text.size();) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, comma - start);
    const size_t equals = item.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = item.substr(0, equals);
    if (!seen.emplace(key).second || !take(faults, key, item.substr(equals + 1))) return std::nullopt;
    start = comma + 1;
  }
  return faults;
}

}  // namespace varnel::sandbox
