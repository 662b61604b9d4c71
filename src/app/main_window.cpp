#include "app/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QUrl>

#include <cstdio>

#include "alerts/alert_dispatcher.h"
#include "alerts/alert_settings.h"
#include "app/delivery_controls.h"
#include "app/face/button_skin.h"
#include "app/face/window_face.h"
#include "app/im_init_controller.h"
#include "app/log_file.h"
#include "app/market_login_area.h"
#include "app/shop_status_view.h"
#include "app/shop_tray.h"
#include "delivery/channel_choice.h"
#include "delivery/delivery_settings.h"
#include "market/endpoints.h"
#include "records/open_api_setup.h"
#include "records/pages/blacklist_page.h"
#include "records/pages/card_keys_page.h"
#include "records/pages/sales_page.h"
#include "records/pages/system_page.h"
#include "records/templates.h"
#include "store/db_settings.h"
#include "store/schema.h"
#include "text/utf8_path.h"
#include "ui/list_view.h"
#include "ui_main_window.h"

namespace varnel::app {

namespace {

constexpr const char* kWidestOrder = "3190000000000014";
constexpr const char* kWidestNick = "tb_1234567890";

}  // namespace

const char* const kLogoutWhileDeliveringQuestion = "自动发货正在进行,注消淘宝将暂停自动发货,确定注消吗?";

MainWindow::MainWindow(ProgramContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      ui_(std::make_unique<Ui::MainWindow>()),
      running_log_(context_.run_dir),
      page_context_{main_db_,
                    context_.database_path(),
                    context_.state,
                    context_.log.sink(),
                    context_.run_dir,
                    context_.dialogs,
                    context_.clock,
                    // The windows the delivery passes use, so that a page sends through the same chat.
                    records::ImAccess{context_.window_system,
                                      [this] { return delivery_ ? delivery_->engine().im() : im::ImWindows{}; },
                                      context_.timing, window_waits_},
                    [this] { return delivery_ ? delivery_->engine().low_stock_threshold() : 0; },
                    {[this] { return alerts_.get(); },
                     [this](const alerts::AlertSettings& settings) {
                       delivery_->engine().set_low_stock_threshold(settings.low_stock);
                     }}} {
  ui_->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(700, 521);
  move(50, 50);
  new WindowFace(*this, *ui_->最小化图形按钮, *ui_->关闭图形按钮);
  (new ButtonSkins(this))->skin_buttons(*this);

  // Whole order numbers (16 digits) and statuses, whatever the font; the item name takes the rest.
  ui::fit_columns(ui_->首页队列超级列表框, {"9999", kWidestOrder, nullptr, kWidestNick, "状态"}, 2);
  ui::fit_columns(ui_->首页失败超级列表框, {"999", kWidestOrder, nullptr, kWidestNick, "卡密消息待发", "99"}, 2);
  ui::set_columns(ui_->首页等待评价超级列表框, {40, 100, 270, 120});
  ui::set_columns(ui_->首页记录超级列表框, {40, 100, 190, 120, 80});
  ui::set_columns(ui_->首页黑名单超级列表框, {40, 120, 270, 100});
  ui_->开始提示标签->hide();
  context_.log.attach(ui_->操作历史编辑框);
  const bool previous_run_unfinished = recover_unfinished_run(context_.run_dir, context_.clock());
  if (running_log_.open()) context_.log.set_journal([this](const std::string& line) { running_log_.append(line); });
  if (previous_run_unfinished) context_.log.log(kPreviousRunUnfinished);

  host_pages();
  build_home_controls();
}

void MainWindow::host_pages() {
  QPushButton* nav[] = {ui_->首页按钮, ui_->出售记录按钮, ui_->卡密管理按钮, ui_->黑名单按钮, ui_->系统管理按钮};
  for (int page = 0; page < 5; ++page)
    connect(nav[page], &QPushButton::clicked, this, [this, page] { ui_->导航高级选择夹->setCurrentIndex(page); });
  host_page(1, new records::SalesPage(page_context_), QStringLiteral("出售记录"));
  host_page(2, new records::CardKeysPage(page_context_), QStringLiteral("卡密管理"));
  host_page(3, new records::BlacklistPage(page_context_), QStringLiteral("客户管理"));
  host_page(4, new records::SystemPage(page_context_), QStringLiteral("系统管理"));
  connect(ui_->导航高级选择夹, &QTabWidget::currentChanged, this, &MainWindow::page_changed);
  connect(ui_->关闭图形按钮, &QPushButton::clicked, this, &QWidget::close);
  connect(ui_->最小化图形按钮, &QPushButton::clicked, this, &QWidget::showMinimized);
  connect(ui_->图片框1, &QLabel::linkActivated, this,
          [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kProductPage))); });
}

std::string MainWindow::delivering_for() const {
  if (!context_.market_session.account.empty()) return context_.market_session.account;
  const std::filesystem::path settings = delivery::settings_file(text::utf8_path(context_.run_dir));
  if (delivery::load_channel_kind(settings).kind != delivery::ChannelKind::open_api) return {};
  return market::load_endpoints(market::endpoints_file(text::utf8_path(context_.run_dir)), {})
      .endpoints.open_api_app_key;
}

void MainWindow::build_home_controls() {
  const market::LoadedEndpoints endpoints =
      market::load_endpoints(market::endpoints_file(text::utf8_path(context_.run_dir)), context_.log.sink());
  delivery_ = std::make_unique<DeliveryControls>(
      DeliveryControls::Controls{ui_->开始超级按钮, ui_->开始提示标签, ui_->首页队列超级列表框, ui_->首页失败超级列表框,
                                 ui_->首页黑名单超级列表框},
      context_, endpoints.endpoints);
  watch_shop_health();
  market_area_ = new MarketLoginArea(
      {ui_->登陆淘宝按钮,
       ui_->淘宝用户编辑框,
       ui_->登陆淘宝注消按钮,
       ui_->主_信息标签,
       {ui_->开始超级按钮, ui_->初始化旺旺按钮}},
      context_.market_session, endpoints, context_.timing, context_.log.sink(),
      [this] {
        if (context_.state.running && !context_.dialogs.ask(this, kLogoutWhileDeliveringQuestion)) return false;
        delivery_->pause_if_running();
        return true;
      },
      window_waits_, context_.dialogs, this);
  market_area_->set_login_hint(context_.market_login_hint);
  im_init_ = new ImInitController(
      ui_->初始化旺旺按钮, ui_->主_信息标签, context_.window_system, [this] { return delivering_for(); },
      context_.log.sink(), context_.dialogs, context_.run_dir, this);
  connect(im_init_, &ImInitController::windows_found, this,
          [this](const im::ImWindows& windows) { delivery_->engine().set_im(windows); });
}

MainWindow::~MainWindow() { run_exit_sequence(); }

void MainWindow::watch_shop_health() {
  delivery::DeliveryEngine& engine = delivery_->engine();
  auto* status = new ShopStatusView(ui_->首页状态标签, ui_->首页提醒标签, engine, context_.state, this);
  auto* tray = new ShopTray(this);
  connect(delivery_.get(), &DeliveryControls::running_changed, status, &ShopStatusView::refresh);
  engine.health().set_sink([this, status, tray](const delivery::HealthEvent& event) {
    // Often from a pass's thread: the window shows it on its own, and names the shop as the channel names it,
    // or as it is logged in now.
    QMetaObject::invokeMethod(
        this,
        [this, status, tray, event] {
          status->refresh();
          tray->tell(event);
          if (!alerts_ || !event.began) return;
          const std::string shop = delivery_->engine().shop_name();
          alerts_->post({delivery::health_state_name(event.state), event.text,
                         alerts::iso_local_time(std::chrono::system_clock::now()),
                         shop.empty() ? context_.market_session.account : shop});
        },
        Qt::QueuedConnection);
  });
}

void MainWindow::start_alerts() {
  const alerts::LoadedAlertSettings loaded =
      alerts::load_alert_settings(delivery::settings_file(text::utf8_path(context_.run_dir)));
  if (!loaded.error.empty()) context_.log.sink()(loaded.error);
  delivery_->engine().set_low_stock_threshold(loaded.settings.low_stock);
  const store::StoredSecret password = store::read_secret(main_db_, alerts::kSmtpPasswordSetting);
  // A database brought from another computer or user: its secrets are to be given again, and the operator is told.
  if (password.state == store::StoredSecret::State::foreign) context_.log.sink()(alerts::kSmtpPasswordFromElsewhere);
  if (records::current_open_api_setup(text::utf8_path(context_.run_dir), main_db_).secrets_foreign)
    context_.log.sink()(records::kOpenApiSecretsFromElsewhere);
  alerts_ = std::make_unique<alerts::AlertDispatcher>(loaded.settings, password.value, context_.log.sink());
}

bool MainWindow::start() {
  context_.state.running = false;
  records::load_templates(context_.run_dir, context_.state, context_.log.sink());
  // A file that cannot be used is reported now; delivery refuses to start until it is mended.
  const delivery::LoadedDeliverySettings settings =
      delivery::load_delivery_settings(delivery::settings_file(text::utf8_path(context_.run_dir)));
  if (settings.error.empty())
    context_.state.set_delivery_settings(settings.settings);
  else
    context_.log.sink()(settings.error);
  if (main_db_.open(context_.database_path(), store::kDatabasePassword)) {
    start_alerts();
    return true;
  }
  context_.dialogs.report(this, "数据库打开出错!");
  close();
  return false;
}

void MainWindow::host_page(int index, records::Page* page, const QString& caption) {
  QTabWidget* tabs = ui_->导航高级选择夹;
  // The layout holds an empty tab for each page not hosted yet; a hosted page takes its place.
  if (index < tabs->count()) delete tabs->widget(index);
  tabs->insertTab(index, page, caption);
  pages_[index] = page;
}

void MainWindow::page_changed(int index) {
  if (auto page = pages_.find(index); page != pages_.end()) page->second->entered();
}

bool MainWindow::logged_in_to_market() const { return context_.market_session.logged_in(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (exited_) return event->accept();
  if (logged_in_to_market()) {
    context_.dialogs.report(this, "为了你的数据安全,请注销淘宝后再退出!");
    return event->ignore();
  }
  run_exit_sequence();
  event->accept();
}

void MainWindow::run_exit_sequence() {
  if (exited_) return;
  exited_ = true;
  window_waits_.cancel();
  // Delivery stops first: no pass may be left using the database, the IM client or the session.
  delivery_->shutdown();
  // Alerts still waiting are dropped; a try under way is cut short.
  alerts_.reset();
  market_area_->logout_if_logged_in();
  main_db_.close();
  context_.log.set_journal({});
  // A day's file that cannot be written keeps the run's own journal, which the next start appends; the window
  // is going, so standard error is all that is left to tell.
  if (append_run_log(context_.run_dir, context_.clock(), context_.log.text()))
    running_log_.finish();
  else
    std::fprintf(stderr, "varnel: %s could not be written\n",
                 log_file_path(context_.run_dir, context_.clock()).c_str());
}

}  // namespace varnel::app
