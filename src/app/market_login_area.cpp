#include "app/market_login_area.h"

#include "app/market_login_window.h"
#include "market/market_login.h"
#include "ui/dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

namespace varnel::app {

MarketLoginArea::MarketLoginArea(Controls controls, market::MarketSession& session, market::LoadedEndpoints endpoints,
                                 Timing timing, LogSink log, std::function<bool()> before_logout,
                                 const im::CancelToken& waits, ui::Dialogs& dialogs, QObject* parent)
    : QObject(parent),
      controls_(std::move(controls)),
      session_(session),
      endpoints_(std::move(endpoints)),
      timing_(timing),
      log_(std::move(log)),
      before_logout_(std::move(before_logout)),
      waits_(waits),
      dialogs_(dialogs) {
  controls_.user_edit->setReadOnly(true);
  controls_.user_edit->setAlignment(Qt::AlignCenter);
  connect(controls_.login_button, &QPushButton::clicked, this, &MarketLoginArea::open_login_window);
  connect(controls_.logout_button, &QPushButton::clicked, this, &MarketLoginArea::logout);
  connect(&logout_, &QFutureWatcher<void>::finished, this, &MarketLoginArea::logout_sent);
  show_session();
}

MarketLoginArea::~MarketLoginArea() { logout_.waitForFinished(); }

void MarketLoginArea::show_session() {
  const bool in = session_.logged_in();
  controls_.login_button->setVisible(!in);
  controls_.info_label->setVisible(in);
  controls_.user_edit->setVisible(in);
  controls_.logout_button->setVisible(in);
  controls_.user_edit->setText(QString::fromStdString(session_.account));
}

void MarketLoginArea::set_busy(bool busy) {
  busy_ = busy;
  controls_.login_button->setEnabled(!busy);
  controls_.logout_button->setEnabled(!busy);
  for (QWidget* w : controls_.held) w->setEnabled(!busy);
}

void MarketLoginArea::open_login_window() {
  if (busy_ || session_.logged_in()) return;
  // A mistyped endpoints file would otherwise send the account and password to the built-in hosts.
  if (!endpoints_.error.empty()) {
    dialogs_.report(controls_.login_button->window(), endpoints_.error);
    return;
  }
  set_busy(true);
  MarketLoginWindow window(session_, endpoints_.endpoints, timing_, waits_, log_, controls_.login_button->window());
  if (!login_hint_.empty()) window.show_hint(QString::fromStdString(login_hint_));
  // The account of the run's last login is typed already; the password never is.
  window.set_account(QString::fromStdString(last_account_));
  const bool accepted = window.exec() == QDialog::Accepted;
  set_busy(false);
  if (!accepted) return;
  last_account_ = session_.account;
  show_session();
}

void MarketLoginArea::logout() {
  if (busy_ || !session_.logged_in()) return;
  if (before_logout_ && !before_logout_()) return;
  controls_.user_edit->setText(QStringLiteral("正在退出.."));
  set_busy(true);
  // The session ends here rather than with the answer: while the request is under way nothing may count
  // the program as logged in.
  session_.account.clear();
  logout_pending_ = true;
  logout_.setFuture(QtConcurrent::run(market::market_logout, endpoints_.endpoints, timing_));
}

void MarketLoginArea::logout_sent() {
  if (!logout_pending_) return;  // the exit sequence has seen it through already
  logout_pending_ = false;
  set_busy(false);
  show_session();
  if (log_) log_("成功注消淘宝登陆!");
}

void MarketLoginArea::logout_if_logged_in() {
  if (logout_pending_) {
    logout_.waitForFinished();
    logout_sent();
    return;
  }
  if (!session_.logged_in()) return;
  market::market_logout(endpoints_.endpoints, timing_);
  session_.account.clear();
}

}  // namespace varnel::app
