#include "records/pages/accounts_panel.h"

#include <QDialog>

#include "records/operator_accounts.h"
#include "records/pages/drop_down_combo.h"
#include "ui_accounts_panel.h"
#include "ui_delete_user_window.h"
#include "ui_new_account_window.h"

namespace varnel::records {
namespace {

struct Texts {
  const char* box;
  const char* log;
};

Texts change_texts(PasswordChange outcome) {
  switch (outcome) {
    case PasswordChange::old_empty:
      return {"原密码不能为空！", "修改系统密码--原密码不能为空"};
    case PasswordChange::new_empty:
      return {"新密码不能为空！", "修改系统密码--新密码不能为空"};
    case PasswordChange::again_empty:
      return {"再一次密码不能为空！", "修改系统密码--再一次密码不能为空"};
    case PasswordChange::differ:
      return {"两次新密码不想同！", "修改系统密码--两次新密码不想同"};
    case PasswordChange::wrong:
      return {"你的密码错误!", "修改系统密码--原密码错误!"};
    case PasswordChange::changed:
      return {"修改密码成功!", "修改系统密码--修改密码成功!"};
    case PasswordChange::failed:
      break;
  }
  return {"修改密码失败!", "修改系统密码--修改密码失败!"};
}

Texts creation_texts(AccountCreation outcome) {
  switch (outcome) {
    case AccountCreation::name_empty:
      return {"新帐号不能为空!", "建立新帐号--新帐号不能为空!"};
    case AccountCreation::password_empty:
      return {"新密码不能为空!", "建立新帐号--新密码不能为空!"};
    case AccountCreation::exists:
      return {"该帐号已经存在!", "建立新帐号--该帐号已经存在!"};
    case AccountCreation::created:
      return {"添加成功!", "建立新帐号--成功!"};
    case AccountCreation::failed:
      break;
  }
  return {"添加失败!", "建立新帐号--失败!"};
}

Texts deletion_texts(AccountDeletion outcome) {
  switch (outcome) {
    case AccountDeletion::name_empty:
      return {"用户名不能为空!", "删除用户--用户名不能为空!"};
    case AccountDeletion::password_empty:
      return {"当前用户密码不能为空!", "删除用户--当前用户密码不能为空!"};
    case AccountDeletion::wrong:
      return {"当前用户密码错误!", "删除用户--当前用户密码错误!"};
    case AccountDeletion::deleted:
      return {"删除成功!", "删除用户--成功!"};
    case AccountDeletion::failed:
      break;
  }
  return {"删除失败!", "删除用户--失败!"};
}

// A window over the main window that the operator closes; it goes when closed.
template <typename Form>
QDialog* open_window(QWidget* parent, Form& form) {
  auto* window = new QDialog(parent);
  window->setAttribute(Qt::WA_DeleteOnClose);
  form.setupUi(window);
  window->setFixedSize(window->size());
  return window;
}

}  // namespace

AccountsPanel::AccountsPanel(PageContext& context, QWidget* parent)
    : QWidget(parent), context_(context), ui_(std::make_unique<Ui::AccountsPanel>()) {
  ui_->setupUi(this);
  accounts_rs_.attach(context_.db);
  connect(ui_->系统帐号密码修改按钮, &QPushButton::clicked, this, &AccountsPanel::change_password);
  connect(ui_->修改密码添加新帐号按钮, &QPushButton::clicked, this, &AccountsPanel::open_new_account);
  connect(ui_->修改密码删除帐号按钮, &QPushButton::clicked, this, &AccountsPanel::open_delete_user);
}

AccountsPanel::~AccountsPanel() = default;

void AccountsPanel::shown() { ui_->修改密码帐号标签->setText(QString::fromStdString(context_.state.operator_account)); }

void AccountsPanel::change_password() {
  const PasswordChange outcome = records::change_password(
      context_.db, accounts_rs_, ui_->修改密码帐号标签->text().toStdString(), ui_->修改密码编辑框->text().toStdString(),
      ui_->修改密码新编辑框->text().toStdString(), ui_->修改密码再编辑框->text().toStdString());
  if (outcome == PasswordChange::changed) {
    ui_->修改密码编辑框->clear();
    ui_->修改密码新编辑框->clear();
    ui_->修改密码再编辑框->clear();
  }
  const Texts texts = change_texts(outcome);
  context_.dialogs.report(this, texts.box);
  context_.log(texts.log);
}

void AccountsPanel::open_new_account() {
  auto form = std::make_shared<Ui::NewAccountWindow>();
  QDialog* window = open_window(this, *form);
  connect(form->新帐号确定按钮, &QPushButton::clicked, window, [this, form, window] {
    const Texts texts =
        creation_texts(create_account(context_.db, accounts_rs_, form->新帐号帐号编辑框->text().toStdString(),
                                      form->新帐号密码编辑框->text().toStdString()));
    context_.dialogs.report(window, texts.box);
    context_.log(texts.log);
  });
  window->open();
}

void AccountsPanel::open_delete_user() {
  auto form = std::make_shared<Ui::DeleteUserWindow>();
  QDialog* window = open_window(this, *form);
  connect(form->删除用户组合框, &DropDownComboBox::dropping_down, window, [this, form] {
    QComboBox* combo = form->删除用户组合框;
    combo->clear();
    for (const std::string& name : other_accounts(accounts_rs_, context_.state.operator_account))
      combo->addItem(QString::fromStdString(name));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
  });
  connect(form->删除用户按钮, &QPushButton::clicked, window, [this, form, window] {
    const Texts texts = deletion_texts(delete_account(context_.db, accounts_rs_, context_.state.operator_account,
                                                      form->删除用户组合框->currentText().toStdString(),
                                                      form->删除用户编辑框->text().toStdString()));
    context_.dialogs.report(window, texts.box);
    context_.log(texts.log);
  });
  window->open();
}

}  // namespace varnel::records
