#include "ui/list_view.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

#include <QTreeWidget>
#include <algorithm>

namespace varnel::ui {
namespace {

// A cell too narrow for its text shows it whole as a tool tip.
QTreeWidgetItem* item_of(const std::vector<std::string>& row) {
  QStringList cells;
  for (const auto& cell : row) cells << QString::fromStdString(cell);
  auto* item = new QTreeWidgetItem(cells);
  for (int c = 0; c < cells.size(); ++c) item->setToolTip(c, cells[c]);
  return item;
}

}  // namespace

void set_columns(QTreeWidget* view, std::initializer_list<int> widths) {
  view->header()->setStretchLastSection(false);
  int column = 0;
  for (int width : widths) view->setColumnWidth(column++, width);
}

void fit_columns(QTreeWidget* view, std::initializer_list<const char*> widest, int rest) {
  constexpr int kPadding = 14;  // the cell's margins and the header's divider
  view->header()->setStretchLastSection(false);
  const QFontMetrics metrics(view->font());
  int room = view->width() - 2 * view->frameWidth() - view->verticalScrollBar()->sizeHint().width();
  int column = 0;
  for (const char* text : widest) {
    if (column != rest) {
      const int width = std::max(metrics.horizontalAdvance(QString::fromUtf8(text)),
                                 metrics.horizontalAdvance(view->headerItem()->text(column))) +
                        kPadding;
      view->setColumnWidth(column, width);
      room -= width;
    }
    ++column;
  }
  view->setColumnWidth(rest, std::max(room, 40));
}

void set_rows(QTreeWidget* view, const std::vector<std::vector<std::string>>& rows) {
  view->setUpdatesEnabled(false);
  view->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(rows.size()));
  for (const auto& row : rows) items << item_of(row);
  view->addTopLevelItems(items);
  view->setUpdatesEnabled(true);
}

void update_rows(QTreeWidget* view, const std::vector<std::vector<std::string>>& rows) {
  auto same = [](const QTreeWidgetItem* item, const std::vector<std::string>& row) {
    if (item->columnCount() != static_cast<int>(row.size())) return false;
    for (int c = 0; c < item->columnCount(); ++c)
      if (item->text(c) != QString::fromStdString(row[static_cast<size_t>(c)])) return false;
    return true;
  };
  size_t next = 0;  // the first row not matched yet
  for (int i = 0; i < view->topLevelItemCount();) {
    if (next < rows.size() && same(view->topLevelItem(i), rows[next])) {
      ++i;
      ++next;
    } else {
      delete view->takeTopLevelItem(i);
    }
  }
  QList<QTreeWidgetItem*> added;
  for (; next < rows.size(); ++next) added << item_of(rows[next]);
  view->addTopLevelItems(added);
}

}  // namespace varnel::ui
