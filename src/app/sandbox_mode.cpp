#include "app/sandbox_mode.h"

#include <QPushButton>

#include <cstdio>

#include "delivery/channel_choice.h"
#include "delivery/delivery_settings.h"
#include "market/endpoints.h"
#include "records/open_api_setup.h"
#include "sandbox/demo/demo_shop.h"
#include "sandbox/im/sim_im_client.h"
#include "sandbox/im/sim_im_view.h"
#include "sandbox/market/market_sandbox.h"
#include "sandbox/open_api/open_api_sandbox.h"
#include "store/db_connection.h"
#include "store/schema.h"
#include "text/utf8_path.h"

namespace varnel::app {

namespace {

// Enough card keys for a long measured run.
constexpr int kRushStock = 2000;

}  // namespace

SandboxMode::SandboxMode(std::filesystem::path run_dir, SimulatedMarket market, bool simulates_im_client,
                         SandboxTraffic traffic, sandbox::ButtonLook button_look, const sandbox::ImFaults& im_faults)
    : run_dir_(std::move(run_dir)),
      simulated_(market),
      simulates_im_client_(simulates_im_client),
      traffic_(traffic),
      button_look_(button_look),
      im_faults_(im_faults) {}

SandboxMode::~SandboxMode() {
  if (market_) {
    const sandbox::ShippingReport report = market_->shipping_report();
    if (report.shipped > 0) std::printf("sandbox marketplace: %s\n", sandbox::report_text(report).c_str());
  }
  if (platform_) {
    const sandbox::ShippingReport report = platform_->shipping_report();
    if (report.shipped > 0) std::printf("sandbox open platform: %s\n", sandbox::report_text(report).c_str());
  }
}

bool SandboxMode::start(std::string& error) {
  if (simulated_ != SimulatedMarket::none) {
    if (!sandbox::seed_demo_run_dir(run_dir_, error)) return false;
    if (!(simulated_ == SimulatedMarket::web_pages ? start_market(error) : start_open_platform(error))) return false;
    if (traffic_.rush() && !sandbox::ensure_rush_stock(run_dir_, kRushStock, error)) return false;
    if (traffic_.rush()) {
      for (int n = 0; n < traffic_.paid_at_start; ++n) place_next_order();
    } else {
      for (const auto& order : sandbox::demo_waiting_orders()) place(order);
    }
    if (traffic_.every_s > 0 || traffic_.paid_at_start < 0) {
      connect(&order_feed_, &QTimer::timeout, this, &SandboxMode::place_next_order);
      order_feed_.start(traffic_.every_s > 0 ? traffic_.every_s * 1000 : kSandboxOrderIntervalMs);
    }
  }
  if (simulates_im_client_) start_im_client();
  return true;
}

bool SandboxMode::start_market(std::string& error) {
  market_ = std::make_unique<sandbox::MarketSandbox>();
  if (!market_->running()) {
    error = "the simulated marketplace could not listen on 127.0.0.1";
    return false;
  }
  if (!sandbox::write_sandbox_endpoints(run_dir_, *market_)) {
    error = "cannot write " + (run_dir_ / "data" / "endpoints.ini").string();
    return false;
  }
  // Orders already delivered on this run directory keep their numbers to themselves.
  market_->keep_numbering_in(run_dir_ / "data" / "sandbox_order_number.txt");
  market_->set_first_page(static_cast<size_t>(traffic_.first_page));
  // As when the marketplace expires a session: the shop's health has to notice.
  if (traffic_.session_ends_s > 0)
    QTimer::singleShot(traffic_.session_ends_s * 1000, this, [this] { market_->end_sessions(); });
  return true;
}

bool SandboxMode::start_open_platform(std::string& error) {
  platform_ = std::make_unique<sandbox::open_api::OpenApiSandbox>();
  if (!platform_->running()) {
    error = "the simulated open platform could not listen on 127.0.0.1";
    return false;
  }
  // Its gateway and the app's credentials, stored where the operator's own would be.
  market::Endpoints endpoints;
  endpoints.open_api_gateway = platform_->gateway();
  store::DbConnection db;
  const std::string database = text::path_utf8(run_dir_ / "data" / "data.mdb");
  if (!db.open(database, store::kDatabasePassword) ||
      !market::save_endpoints(market::endpoints_file(run_dir_), endpoints)) {
    error = "cannot set up the simulated open platform in " + run_dir_.string();
    return false;
  }
  const auto& config = platform_->config();
  error = records::save_open_api_setup(run_dir_, db, {config.app_key, config.secret, config.session});
  if (error.empty() && !delivery::save_channel_kind(delivery::settings_file(run_dir_), delivery::ChannelKind::open_api))
    error = "cannot write " + delivery::settings_file(run_dir_).string();
  if (traffic_.api_fault == "endless-listing") platform_->set_endless_listing(true);
  if (traffic_.api_fault == "lasting-refusal") platform_->set_lasting_refusal("isv.permission-api-package-limit");
  return error.empty();
}

void SandboxMode::misbehave_about(const std::string& tid) {
  if (traffic_.api_fault == "silent-shipping") platform_->silence_shipping(tid);
  if (traffic_.api_fault != "bad-trade") return;
  // Its id in every answer becomes one that no trade can have.
  const std::string from = "\"tid\":" + tid;
  const std::string to = "\"tid\":1" + tid + "00000";
  platform_->set_rewrite_answer([from, to](const sandbox::open_api::CallParams&, std::string& answer) {
    for (size_t at = answer.find(from); at != std::string::npos; at = answer.find(from, at + to.size()))
      answer.replace(at, from.size(), to);
  });
}

void SandboxMode::place(const sandbox::DemoOrder& order) {
  if (market_) {
    sandbox::place_demo_order(*market_, order);
    return;
  }
  // The open platform tells how many units a trade has: every fourth demo order takes three keys.
  const int units = !traffic_.rush() && platform_orders_ % 4 == 3 ? 3 : 1;
  const std::string tid = platform_->pay(order.nick, {{order.item, units}});
  if (platform_orders_++ == 0) misbehave_about(tid);
}

void SandboxMode::start_im_client() {
  client_ = std::make_unique<sandbox::SimImClient>(desktop_, run_dir_, im_faults_);
  sandbox::ChatWindowLayout layout;
  layout.button_look = button_look_;
  client_->open_chat_window(layout);
  view_ = std::make_unique<sandbox::SimImView>(desktop_, *client_);
  // The view is company for the main window; closing the main window still ends the program.
  view_->setAttribute(Qt::WA_QuitOnClose, false);
  view_->move(760, 50);
  view_->show();
  // Queued: the view is still inside its close event when it says so.
  connect(view_.get(), &sandbox::SimImView::closed, this, &SandboxMode::im_client_closed, Qt::QueuedConnection);
  if (launcher_) launcher_->hide();
}

void SandboxMode::im_client_closed() {
  view_.reset();
  client_.reset();
  if (!launcher_) {
    launcher_ = std::make_unique<QPushButton>(QStringLiteral("启动模拟旺旺"));
    launcher_->setObjectName(QStringLiteral("模拟桌面启动按钮"));
    launcher_->setWindowTitle(QStringLiteral("模拟桌面"));
    launcher_->setAttribute(Qt::WA_QuitOnClose, false);
    launcher_->resize(220, 60);
    launcher_->move(760, 50);
    connect(launcher_.get(), &QPushButton::clicked, this, &SandboxMode::start_im_client);
  }
  launcher_->show();
}

std::string SandboxMode::market_login_hint() const {
  if (platform_) return "沙盒开放平台:无需登陆淘宝,直接开始自动发货";
  if (!market_) return {};
  return "沙盒帐号：" + market_->account() + "  密码：" + market_->password();
}

void SandboxMode::place_next_order() {
  const int n = orders_placed_++;
  place(traffic_.rush() ? sandbox::rush_order(n) : sandbox::demo_order(n));
}

}  // namespace varnel::app
