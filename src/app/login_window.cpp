#include "app/login_window.h"

#include <QCloseEvent>

#include "records/operator_login.h"
#include "store/schema.h"
#include "ui_login_window.h"

namespace varnel::app {
namespace {

constexpr const char* kDefaultAccount = "admin";

}  // namespace

LoginWindow::LoginWindow(std::string database_path, ui::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::LoginWindow>()),
      database_path_(std::move(database_path)),
      dialogs_(dialogs) {
  ui_->setupUi(this);
  setFixedSize(305, 148);
  move(50, 50);
  ui_->标签3->setText(QStringLiteral("系统默认帐号：") + QString::fromUtf8(kDefaultAccount) +
                      QStringLiteral("  密码：") + QString::fromUtf8(store::kDefaultPassword));
  // Shown only once the database says the default account still has the default password.
  ui_->标签3->hide();
  connect(ui_->启_登陆按钮, &QPushButton::clicked, this, &LoginWindow::operator_login);
  connect(ui_->启_取消按钮, &QPushButton::clicked, this, &QWidget::close);
  // Enter logs in only when a password was typed.
  connect(ui_->启_密码编辑框, &QLineEdit::returnPressed, this, [this] {
    if (!ui_->启_密码编辑框->text().isEmpty()) operator_login();
  });
}

LoginWindow::~LoginWindow() = default;

bool LoginWindow::open_database() {
  if (!login_db_.open(database_path_, store::kDatabasePassword)) {
    dialogs_.report(this, "数据库打开出错！");
    return false;
  }
  login_rs_.attach(login_db_);
  // Once that password is changed the hint would mislead, and it would show a credential.
  ui_->标签3->setVisible(records::check_operator_login(login_rs_, kDefaultAccount, store::kDefaultPassword) ==
                         records::LoginCheck::accepted);
  return true;
}

void LoginWindow::operator_login() {
  const std::string account = ui_->启_帐号编辑框->text().toStdString();
  const std::string password = ui_->启_密码编辑框->text().toStdString();
  switch (records::check_operator_login(login_rs_, account, password)) {
    case records::LoginCheck::empty_account:
      dialogs_.report(this, "帐号不能为空！");
      break;
    case records::LoginCheck::empty_password:
      dialogs_.report(this, "密码不能为空！");
      break;
    case records::LoginCheck::lookup_failed:
      break;
    case records::LoginCheck::unknown_user:
      dialogs_.report(this, "找不到该用户!");
      break;
    case records::LoginCheck::wrong_password:
      dialogs_.report(this, "密码错误！");
      break;
    case records::LoginCheck::accepted:
      emit operator_accepted(ui_->启_帐号编辑框->text());
      close();
      break;
  }
}

void LoginWindow::closeEvent(QCloseEvent* event) {
  login_rs_.close();
  login_db_.close();
  event->accept();
}

}  // namespace varnel::app
