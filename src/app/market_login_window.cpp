#include "app/market_login_window.h"

#include "app/event_loop_delay.h"
#include "ui_market_login_window.h"

#include <QtConcurrent/QtConcurrentRun>

namespace varnel::app {
namespace {

const char* failure_reason(market::LoginAnswer answer) {
  switch (answer) {
    case market::LoginAnswer::no_answer:
      return "淘宝没有回应,请检查网络后再试";
    case market::LoginAnswer::unsendable:
      return "帐号或密码含有无法发送的字符";
    case market::LoginAnswer::refused:
    case market::LoginAnswer::accepted:
      break;
  }
  return "淘宝没有接受这个帐号和密码";
}

}  // namespace

MarketLoginWindow::MarketLoginWindow(market::MarketSession& session, market::Endpoints endpoints, Timing timing,
                                     const im::CancelToken& waits, LogSink log, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::MarketLoginWindow>()),
      session_(session),
      endpoints_(std::move(endpoints)),
      timing_(timing),
      waits_(waits),
      log_(std::move(log)) {
  ui_->setupUi(this);
  setFixedSize(size());
  connect(ui_->登_登陆按钮, &QPushButton::clicked, this, &MarketLoginWindow::login);
  connect(ui_->登_取消按钮, &QPushButton::clicked, this, &MarketLoginWindow::reject);
  connect(&login_, &QFutureWatcher<market::LoginAnswer>::finished, this, &MarketLoginWindow::login_answered);
  // Enter logs in from a password box that is not empty; Enter in the account box does nothing.
  connect(ui_->登淘_密码编辑框, &QLineEdit::returnPressed, this, [this] {
    if (!ui_->登淘_密码编辑框->text().isEmpty()) login();
  });
}

MarketLoginWindow::~MarketLoginWindow() { login_.waitForFinished(); }

void MarketLoginWindow::reject() {
  if (!busy_) QDialog::reject();
}

void MarketLoginWindow::set_busy(bool busy) {
  busy_ = busy;
  for (QWidget* w : {static_cast<QWidget*>(ui_->登淘_帐号编辑框), static_cast<QWidget*>(ui_->登淘_密码编辑框),
                     static_cast<QWidget*>(ui_->登_登陆按钮), static_cast<QWidget*>(ui_->登_取消按钮)}) {
    w->setEnabled(!busy);
  }
}

void MarketLoginWindow::login() {
  if (busy_) return;
  set_busy(true);
  ui_->登淘标签->setText(QStringLiteral("正在登陆....."));
  // Lets the caption be painted before the request starts.
  event_loop_delay(timing_.login_wait_ms, waits_);
  account_ = ui_->登淘_帐号编辑框->text().toStdString();
  const std::string password = ui_->登淘_密码编辑框->text().toStdString();
  login_.setFuture(QtConcurrent::run(market::market_login, account_, password, endpoints_, timing_));
}

void MarketLoginWindow::login_answered() {
  set_busy(false);
  const market::LoginAnswer answer = login_.result();
  if (answer != market::LoginAnswer::accepted) {
    const std::string reason = failure_reason(answer);
    ui_->登淘标签->setText(QStringLiteral("登陆失败,请重新登陆\n") + QString::fromStdString(reason));
    if (log_) log_("登陆淘宝--" + account_ + "--失败," + reason);
    return;
  }
  session_.account = account_;
  ui_->登淘标签->setText(QStringLiteral("登陆成功!"));
  accept();
}

void MarketLoginWindow::show_hint(const QString& hint) { ui_->登淘标签->setText(hint); }

void MarketLoginWindow::set_account(const QString& account) {
  ui_->登淘_帐号编辑框->setText(account);
  if (!account.isEmpty()) ui_->登淘_密码编辑框->setFocus();
}

}  // namespace varnel::app
