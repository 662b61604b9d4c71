#pragma once
// The paging controls of a list (page-size box, page-count label, current-page box, "上一页", "跳",
// "下一页") bound to the paging rules and to the routine that lists one page.

#include <QObject>
#include <QString>

#include "records/list_pager.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace varnel::ui {
class Dialogs;
}

namespace varnel::records {

inline constexpr const char* kPageSizeRefused = "每页显示的数量必须大于0!";

class ListPagerControls : public QObject {
  Q_OBJECT
 public:
  struct Controls {
    QLineEdit* page_size;
    QLabel* page_count;
    QLineEdit* current_page;
    QPushButton* previous;
    QPushButton* jump;
    QPushButton* next;
  };

  // `rs` holds the page size in force; `list_page` lists one page and says where it landed; `dialogs` tells
  // the operator of a page size refused.
  ListPagerControls(Controls controls, store::DbRecordset& rs, ListPager::ListPage list_page, ui::Dialogs& dialogs,
                    QObject* parent = nullptr);

  // A listing starts afresh on page 1 with the typed page size (choosing an item, a search). A size below 1
  // is refused: the box shows the size it last listed with (at first its initial text) and nothing is listed.
  void start();
  // Lists `page` again with the page size in force: what it shows has changed.
  void relist(int page);

 private:
  void press(PagerButton button);
  void show(const std::optional<PageShown>& shown);

  Controls controls_;
  ListPager pager_;
  ui::Dialogs& dialogs_;
  QString accepted_page_size_;
};

}  // namespace varnel::records
