#include "records/list_pager.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <utility>

#include "store/db_recordset.h"

namespace varnel::records {
namespace {

// Two typed numbers that differ by no more than this count as equal.
constexpr double kTolerance = 0.0000001;

bool exceeds(double a, double b) { return a - b > kTolerance; }

int truncated(double value) {
  if (!(value > INT_MIN)) return INT_MIN;
  if (!(value < INT_MAX)) return INT_MAX;
  return static_cast<int>(std::trunc(value));
}

}  // namespace

double number_from_text(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // No sign, exponent, hexadecimal or infinity beyond this point: only digits and one decimal point.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) return 0;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) return negative ? -HUGE_VAL : HUGE_VAL;
  if (ec != std::errc()) return 0;
  return negative ? -value : value;
}

int page_size_from_text(std::string_view text) { return truncated(number_from_text(text)); }

std::optional<int> requested_page(PagerButton button, std::string_view page_count_label,
                                  std::string_view current_page_text) {
  if (page_count_label.empty()) return std::nullopt;
  const double typed = number_from_text(current_page_text);
  const double count = number_from_text(page_count_label);
  switch (button) {
    case PagerButton::next:
      if (exceeds(typed + 1, count)) return std::nullopt;
      return truncated(typed + 1);
    case PagerButton::previous:
      if (!exceeds(typed - 1, 0)) return std::nullopt;
      return truncated(typed - 1);
    case PagerButton::jump:
      if (exceeds(typed, count) && !exceeds(typed, 0)) return std::nullopt;
      return truncated(typed);
  }
  return std::nullopt;
}

ListPager::ListPager(store::DbRecordset& rs, ListPage list_page) : rs_(rs), list_page_(std::move(list_page)) {}

std::optional<PageShown> ListPager::start(std::string_view page_size_text) {
  rs_.page_size(page_size_from_text(page_size_text));
  return list_page_(1);
}

std::optional<PageShown> ListPager::press(PagerButton button, std::string_view page_count_label,
                                          std::string_view current_page_text) {
  const std::optional<int> page = requested_page(button, page_count_label, current_page_text);
  if (!page) return std::nullopt;
  return list_page_(*page);
}

}  // namespace varnel::records
