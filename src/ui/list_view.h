#pragma once
// Report-style list views: column widths and rows of text.

#include <initializer_list>
#include <string>
#include <vector>

class QTreeWidget;

namespace varnel::ui {

void set_columns(QTreeWidget* view, std::initializer_list<int> widths);
// Sizes each column to show its widest text (or its caption, when wider) whole in the view's font; the
// column `rest` (whose text is nullptr) takes the room left in the view.
void fit_columns(QTreeWidget* view, std::initializer_list<const char*> widest, int rest);
// Every cell's text is its tool tip too, for a column too narrow to show it whole.
void set_rows(QTreeWidget* view, const std::vector<std::vector<std::string>>& rows);
// Makes the view show `rows` by removing the items that are no longer there and appending the new ones at
// the end: a list that changes at its ends (a queue) costs a row, not a rebuild, and keeps the selection
// and scroll position of the rows that stay.
void update_rows(QTreeWidget* view, const std::vector<std::vector<std::string>>& rows);

}  // namespace varnel::ui
