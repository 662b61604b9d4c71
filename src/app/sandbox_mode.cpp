#include "app/sandbox_mode.h"

#include <QPushButton>

#include <cstdio>

#include "sandbox/demo/demo_shop.h"
#include "sandbox/im/sim_im_client.h"
#include "sandbox/im/sim_im_view.h"
#include "sandbox/market/market_sandbox.h"

namespace varnel::app {

namespace {

// Enough card keys for a long measured run.
constexpr int kRushStock = 2000;

}  // namespace

SandboxMode::SandboxMode(std::filesystem::path run_dir, Simulated simulated, SandboxTraffic traffic,
                         sandbox::ButtonLook button_look)
    : run_dir_(std::move(run_dir)), simulated_(simulated), traffic_(traffic), button_look_(button_look) {}

SandboxMode::~SandboxMode() {
  if (!market_) return;
  const sandbox::ShippingReport report = market_->shipping_report();
  if (report.shipped > 0) std::printf("sandbox marketplace: %s\n", sandbox::report_text(report).c_str());
}

bool SandboxMode::start(std::string& error) {
  if (simulated_ != Simulated::im_client) {
    if (!sandbox::seed_demo_run_dir(run_dir_, error)) return false;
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
    if (traffic_.rush() && !sandbox::ensure_rush_stock(run_dir_, kRushStock, error)) return false;
    if (traffic_.rush()) {
      for (int n = 0; n < traffic_.paid_at_start; ++n) place_next_order();
    } else {
      for (const auto& order : sandbox::demo_waiting_orders()) sandbox::place_demo_order(*market_, order);
    }
    if (traffic_.every_s > 0 || traffic_.paid_at_start < 0) {
      connect(&order_feed_, &QTimer::timeout, this, &SandboxMode::place_next_order);
      order_feed_.start(traffic_.every_s > 0 ? traffic_.every_s * 1000 : kSandboxOrderIntervalMs);
    }
  }
  if (simulated_ != Simulated::market) start_im_client();
  return true;
}

void SandboxMode::start_im_client() {
  client_ = std::make_unique<sandbox::SimImClient>(desktop_, run_dir_);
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
  if (!market_) return {};
  return "沙盒帐号：" + market_->account() + "  密码：" + market_->password();
}

void SandboxMode::place_next_order() {
  const int n = orders_placed_++;
  sandbox::place_demo_order(*market_, traffic_.rush() ? sandbox::rush_order(n) : sandbox::demo_order(n));
}

}  // namespace varnel::app
