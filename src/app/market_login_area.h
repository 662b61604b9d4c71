#pragma once
// The main window's marketplace login area: 登陆淘宝按钮 opens the login window; while logged in,
// 淘宝用户编辑框 shows the account, 主_信息标签 is shown, and 登陆淘宝注消按钮 logs out.
//
// The login and the logout requests run on a worker thread, so the window stays responsive; until they
// end, nothing that needs the session or could change it can be used (see Controls::held).

#include "base/timing.h"
#include "im/cancel_token.h"
#include "market/endpoints.h"
#include "market/market_session.h"

#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace varnel::ui {
class Dialogs;
}

namespace varnel::app {

class MarketLoginArea : public QObject {
  Q_OBJECT
 public:
  struct Controls {
    QPushButton* login_button;   // 登陆淘宝按钮
    QLineEdit* user_edit;        // 淘宝用户编辑框
    QPushButton* logout_button;  // 登陆淘宝注消按钮
    QLabel* info_label;          // 主_信息标签
    // Disabled while a login or logout is under way: 开始超级按钮 and 初始化旺旺按钮.
    std::vector<QWidget*> held;
  };

  // `before_logout` runs first when the operator logs out (it asks while delivery runs, then pauses it);
  // false keeps the session. `log`
  // receives the operation-log lines; `waits` ends the login window's wait early; `dialogs` shows the
  // refusal of a login when the endpoints file has an error.
  MarketLoginArea(Controls controls, market::MarketSession& session, market::LoadedEndpoints endpoints, Timing timing,
                  LogSink log, std::function<bool()> before_logout, const im::CancelToken& waits, ui::Dialogs& dialogs,
                  QObject* parent = nullptr);
  ~MarketLoginArea() override;  // waits for a logout still under way

  // For the main window's exit sequence: lets a logout under way end, then sends the logout and forgets
  // the account when still logged in.
  void logout_if_logged_in();
  // Shown in the login window's status line when it opens.
  void set_login_hint(std::string hint) { login_hint_ = std::move(hint); }

 private:
  void open_login_window();
  void logout();
  void logout_sent();
  void set_busy(bool busy);
  void show_session();

  Controls controls_;
  market::MarketSession& session_;
  const market::LoadedEndpoints endpoints_;
  const Timing timing_;
  LogSink log_;
  std::string last_account_;  // of the run's last login
  std::function<bool()> before_logout_;
  const im::CancelToken& waits_;
  ui::Dialogs& dialogs_;
  std::string login_hint_;
  bool busy_ = false;
  bool logout_pending_ = false;  // sent, its end not yet shown
  QFutureWatcher<void> logout_;
};

}  // namespace varnel::app
