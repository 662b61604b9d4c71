#pragma once
// The working window from login to exit: the five pages, the navigation, the log box and the exit
// sequence that stops delivery, logs out, closes the database and saves the day's log.

#include <QWidget>

#include <map>
#include <memory>

#include "app/log_file.h"
#include "app/program_context.h"
#include "im/cancel_token.h"
#include "records/pages/page_context.h"
#include "store/db_connection.h"
#include "store/db_recordset.h"

namespace Ui {
class MainWindow;
}

namespace varnel::records {
class Page;
}

namespace varnel::alerts {
class AlertDispatcher;
}

namespace varnel::app {

// Asked when the operator logs out of the marketplace while delivery runs.
extern const char* const kLogoutWhileDeliveringQuestion;

class DeliveryControls;
class ImInitController;
class MarketLoginArea;

inline constexpr const char* kProductPage = "http://item.taobao.com/item.htm?id=5820471";

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(ProgramContext& context, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The creation steps: templates loaded, main_db opened. On a database failure the window says so and
  // closes itself (running the exit sequence); returns whether it stays.
  bool start();

  DeliveryControls& delivery() { return *delivery_; }
  bool exited() const { return exited_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void host_page(int index, records::Page* page, const QString& caption);
  // The four management pages on their tabs, and the navigation between them.
  void host_pages();
  // Delivery, the marketplace login and the IM initialisation on the home page.
  void build_home_controls();
  // Whom the IM client works for: the marketplace login's account, or the open platform's app key when
  // delivery goes through it (no login then); empty when neither.
  std::string delivering_for() const;
  // The home page's status line, the tray and the alerts hear of every health state.
  void watch_shop_health();
  // The [alerts] settings and the SMTP password in force: alerts go out, the low-stock threshold counts.
  void start_alerts();
  void page_changed(int index);
  bool logged_in_to_market() const;
  void run_exit_sequence();

  ProgramContext& context_;
  im::CancelToken window_waits_;  // the waits of the window thread, ended at exit
  std::unique_ptr<Ui::MainWindow> ui_;
  RunningLog running_log_;  // the run's log on disk while the window is open
  store::DbConnection main_db_;
  records::PageContext page_context_;
  std::map<int, records::Page*> pages_;  // by tab index
  MarketLoginArea* market_area_ = nullptr;
  ImInitController* im_init_ = nullptr;
  std::unique_ptr<DeliveryControls> delivery_;
  std::unique_ptr<alerts::AlertDispatcher> alerts_;
  bool exited_ = false;
};

}  // namespace varnel::app
