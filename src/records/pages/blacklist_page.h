#pragma once
// The page "客户管理": the buyer blacklist, with adding by nick or by an order's buyer, a query, and
// deleting from the list's right-click menu.

#include <memory>

#include "records/pages/page.h"
#include "records/pages/page_context.h"
#include "store/db_recordset.h"

class QMenu;

namespace Ui {
class BlacklistPage;
}

namespace varnel::records {

class BlacklistPage : public Page {
  Q_OBJECT
 public:
  explicit BlacklistPage(PageContext& context, QWidget* parent = nullptr);
  ~BlacklistPage() override;

  void entered() override;
  // The menu "黑名单" that a right-click on a selected row pops up.
  QMenu* menu() const { return menu_; }

 private:
  void reload();
  void look_up_order();
  void add();
  void query();
  void remove_selected();
  void report(const char* box, const std::string& log_line);

  PageContext& context_;
  store::DbRecordset rs_;  // this list's own, on the window thread's connection
  std::unique_ptr<Ui::BlacklistPage> ui_;
  QMenu* menu_ = nullptr;
};

}  // namespace varnel::records
