#pragma once
// The paging rules shared by the card-key list and the sales list: a page size typed by the operator, taken
// only when a listing starts afresh; the three buttons counting from the page typed into the current-page
// box; the landing page reported by the recordset.

#include <functional>
#include <optional>
#include <string_view>

namespace varnel::store {
class DbRecordset;
}

namespace varnel::records {

// A number typed into a box, read the way the operator expects: the leading decimal number of the text,
// 0 when the text starts with no number.
double number_from_text(std::string_view text);
// The page size of a page-size box: the number truncated toward zero (12.7 gives 12).
int page_size_from_text(std::string_view text);

enum class PagerButton { previous, jump, next };

// The page a button asks for, or nothing when the button does nothing. `page_count_label` is the text of
// the page-count label (empty before the first listing), `current_page_text` the text of the current-page box.
std::optional<int> requested_page(PagerButton button, std::string_view page_count_label,
                                  std::string_view current_page_text);

// What a listing landed on: shown in the page-count label and the current-page box.
struct PageShown {
  int page = 0;
  int page_count = 0;
  bool operator==(const PageShown&) const = default;
};

class ListPager {
 public:
  // Lists `page` of the result with the page size in force; nothing when the statement failed.
  using ListPage = std::function<std::optional<PageShown>(int page)>;

  // `rs` holds the page size in force; lists that share it share their page size.
  ListPager(store::DbRecordset& rs, ListPage list_page);

  // A listing starts afresh on page 1 with the typed page size (a size below 1 keeps the one in force).
  std::optional<PageShown> start(std::string_view page_size_text);
  std::optional<PageShown> press(PagerButton button, std::string_view page_count_label,
                                 std::string_view current_page_text);
  // The page listed again, with the page size in force (the data changed under it).
  std::optional<PageShown> list(int page) { return list_page_(page); }

 private:
  store::DbRecordset& rs_;
  ListPage list_page_;
};

}  // namespace varnel::records
