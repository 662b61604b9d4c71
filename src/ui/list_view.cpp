#include "ui/list_view.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace varnel::ui {

void set_columns(QTreeWidget* view, std::initializer_list<int> widths) {
  view->header()->setStretchLastSection(false);
  int column = 0;
  for (int width : widths) view->setColumnWidth(column++, width);
}

void set_rows(QTreeWidget* view, const std::vector<std::vector<std::string>>& rows) {
  view->setUpdatesEnabled(false);
  view->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(rows.size()));
  for (const auto& row : rows) {
    QStringList cells;
    for (const auto& cell : row) cells << QString::fromStdString(cell);
    items << new QTreeWidgetItem(cells);
  }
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
  for (; next < rows.size(); ++next) {
    QStringList cells;
    for (const auto& cell : rows[next]) cells << QString::fromStdString(cell);
    added << new QTreeWidgetItem(cells);
  }
  view->addTopLevelItems(added);
}

}  // namespace varnel::ui
