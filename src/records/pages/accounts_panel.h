#pragma once
// The operator's account on the system page: the password change, and the windows "建立新帐号" and
// "删除用户" that create and delete other accounts.

#include <QWidget>
#include <memory>

#include "records/pages/page_context.h"
#include "store/db_recordset.h"

namespace Ui {
class AccountsPanel;
}

namespace varnel::records {

class AccountsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit AccountsPanel(PageContext& context, QWidget* parent = nullptr);
  ~AccountsPanel() override;

  // The account tab has just been switched to: the label shows the operator name.
  void shown();

 private:
  void change_password();
  void open_new_account();
  void open_delete_user();

  PageContext& context_;
  std::unique_ptr<Ui::AccountsPanel> ui_;
  store::DbRecordset accounts_rs_;  // the panel's own, on the window thread's connection
};

}  // namespace varnel::records
