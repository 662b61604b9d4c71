#include <gtest/gtest.h>

#include <optional>

#include "records/list_pager.h"

using namespace varnel::records;

TEST(ListPager, TypedNumbersAreReadFromTheirStart) {
  struct Case {
    const char* text;
    double number;
    int page_size;
  };
  const Case cases[] = {
      {"100", 100, 100},
      {"12.7", 12.7, 12},
      {" 5", 5, 5},
      {"-3.9", -3.9, -3},
      {"", 0, 0},
      {"abc", 0, 0},
      {"7页", 7, 7},
      {".5", 0.5, 0},
      {"0x10", 0, 0},
      {"inf", 0, 0},
      {"99999999999", 99999999999.0, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(number_from_text(c.text), c.number);
    EXPECT_EQ(page_size_from_text(c.text), c.page_size);
  }
}

TEST(ListPager, TheButtonsCountFromTheTypedPage) {
  struct Case {
    const char* name;
    PagerButton button;
    const char* count;
    const char* typed;
    std::optional<int> page;
  };
  const Case cases[] = {
      {"no listing yet", PagerButton::next, "", "1", std::nullopt},
      {"no listing yet", PagerButton::previous, "", "3", std::nullopt},
      {"no listing yet", PagerButton::jump, "", "1", std::nullopt},
      {"next from the typed page", PagerButton::next, "9", "5", 6},
      {"next on the last page", PagerButton::next, "3", "3", std::nullopt},
      {"next from an empty box", PagerButton::next, "3", "", 1},
      {"next within the tolerance", PagerButton::next, "3", "2.00000005", 3},
      {"next beyond the tolerance", PagerButton::next, "3", "2.0000002", std::nullopt},
      {"previous on page 1", PagerButton::previous, "3", "1", std::nullopt},
      {"previous", PagerButton::previous, "3", "3", 2},
      {"previous within the tolerance", PagerButton::previous, "3", "1.00000005", std::nullopt},
      {"previous from a fraction", PagerButton::previous, "3", "1.5", 0},
      {"jump beyond the last page", PagerButton::jump, "3", "7", 7},
      {"jump to 0", PagerButton::jump, "3", "0", 0},
      {"jump from text", PagerButton::jump, "3", "abc", 0},
      {"jump below 0", PagerButton::jump, "3", "-2", -2},
      {"jump with a negative page count", PagerButton::jump, "-1", "0", std::nullopt},
      {"empty result", PagerButton::next, "0", "0", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(requested_page(c.button, c.count, c.typed), c.page);
  }
}
