#pragma once
// The marketplace login window ("登陆淘宝"): account, password, and a status line. It is modal; the login
// request runs on a worker thread, and while it is under way the controls are disabled and the window
// cannot be closed.

#include "base/timing.h"
#include "im/cancel_token.h"
#include "market/endpoints.h"
#include "market/market_login.h"
#include "market/market_session.h"

#include <QDialog>
#include <QFutureWatcher>

#include <memory>

namespace Ui {
class MarketLoginWindow;
}

namespace varnel::app {

class MarketLoginWindow : public QDialog {
  Q_OBJECT
 public:
  // A successful login fills the session's account and accepts the window; a failed one says why in the
  // status line and in `log`. `waits` ends its wait early.
  MarketLoginWindow(market::MarketSession& session, market::Endpoints endpoints, Timing timing,
                    const im::CancelToken& waits, LogSink log, QWidget* parent = nullptr);
  ~MarketLoginWindow() override;  // waits for a login request still under way

  void reject() override;
  // A line for the status label until the first login attempt (the sandbox names its account there).
  void show_hint(const QString& hint);
  void set_account(const QString& account);

 private:
  void login();
  void login_answered();
  void set_busy(bool busy);

  std::unique_ptr<Ui::MarketLoginWindow> ui_;
  market::MarketSession& session_;
  const market::Endpoints endpoints_;
  const Timing timing_;
  const im::CancelToken& waits_;
  const LogSink log_;
  bool busy_ = false;
  std::string account_;  // as sent with the request under way
  QFutureWatcher<market::LoginAnswer> login_;
};

}  // namespace varnel::app
