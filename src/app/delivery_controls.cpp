#include "app/delivery_controls.h"

#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <atomic>
#include <memory>

#include "app/double_click_filter.h"
#include "app/face/start_button_pictures.h"
#include "app/program_context.h"
#include "text/utf8_path.h"
#include "ui/list_view.h"

namespace varnel::app {
namespace {

constexpr const char* kStartCaption = "开  始 ";
constexpr const char* kPauseCaption = "暂  停 ";

// The first `columns` of 序列, 订单号, 商品名称, 买家旺旺, 状态, 次数: each view shows as many as it has.
std::vector<std::vector<std::string>> cells(const std::vector<delivery::OrderRow>& rows, size_t columns) {
  std::vector<std::vector<std::string>> out;
  out.reserve(rows.size());
  for (const auto& r : rows) {
    std::vector<std::string> row = {
        std::to_string(r.sequence), r.order_number, r.item_name, r.buyer_nick, delivery::status_text(r.status),
        std::to_string(r.attempts)};
    row.resize(columns);
    out.push_back(std::move(row));
  }
  return out;
}

// The retry view lists the orders waiting for another delivery, then those waiting for their message.
std::vector<delivery::OrderRow> waiting_rows(delivery::DeliveryEngine& engine) {
  std::vector<delivery::OrderRow> rows = engine.retry_list().rows();
  for (delivery::OrderRow& owed : engine.owed_messages().rows()) rows.push_back(std::move(owed));
  return rows;
}

}  // namespace

DeliveryControls::DeliveryControls(Controls controls, ProgramContext& context, market::Endpoints endpoints,
                                   QObject* parent)
    : QObject(parent), controls_(controls), context_(context) {
  clock_.start();
  for (size_t i = 0; i < timers_.size(); ++i) {
    timers_[i].setSingleShot(true);
    connect(&timers_[i], &QTimer::timeout, this, [this, i] {
      if (!shut_down_) engine_->timer_fired(static_cast<delivery::TimerId>(i));
    });
  }
  engine_ = std::make_unique<delivery::DeliveryEngine>(
      context.state, context.window_system, *this, context.log.sink(),
      delivery::EngineConfig{context.database_path(),
                             std::move(endpoints),
                             context.timing,
                             context.clock,
                             {},
                             delivery::settings_file(text::utf8_path(context.run_dir)),
                             market::endpoints_file(text::utf8_path(context.run_dir))});
  engine_->set_on_paused([this] {
    QMetaObject::invokeMethod(
        this, [this] { show_state(false); }, Qt::QueuedConnection);
  });
  watch(engine_->queue(), controls_.queue_view, [this] { return engine_->queue().rows(); });
  watch(engine_->retry_list(), controls_.retry_view, [this] { return waiting_rows(*engine_); });
  watch(engine_->owed_messages(), controls_.retry_view, [this] { return waiting_rows(*engine_); });
  watch(engine_->blacklist_records(), controls_.blacklist_view, [this] { return engine_->blacklist_records().rows(); });

  controls_.start_button->setCheckable(true);
  controls_.start_button->setIconSize(QSize(32, 32));
  ignore_double_clicks(controls_.start_button);
  connect(controls_.start_button, &QPushButton::clicked, this, &DeliveryControls::toggle);
  show_state(false);
}

DeliveryControls::~DeliveryControls() { shutdown(); }

void DeliveryControls::watch(delivery::OrderList& list, QTreeWidget* view,
                             std::function<std::vector<delivery::OrderRow>()> rows) {
  // Changes come from the passes' threads; the view is brought up to date on the window thread, once for
  // all the changes made until it gets there.
  auto queued = std::make_shared<std::atomic<bool>>(false);
  list.set_on_change([this, view, rows, queued] {
    if (queued->exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [view, rows, queued] {
          queued->store(false);
          ui::update_rows(view, cells(rows(), static_cast<size_t>(view->columnCount())));
        },
        Qt::QueuedConnection);
  });
}

void DeliveryControls::toggle() {
  switch (engine_->toggle_delivery(context_.market_session.logged_in())) {
    case delivery::ToggleResult::not_logged_in:
      controls_.start_button->setChecked(false);
      context_.dialogs.report(controls_.start_button->window(), "请登陆淘宝!");
      break;
    case delivery::ToggleResult::im_not_initialised:
      controls_.start_button->setChecked(false);
      context_.dialogs.report(controls_.start_button->window(), "请初始化旺旺!");
      break;
    case delivery::ToggleResult::template_unreadable:
      controls_.start_button->setChecked(false);
      context_.dialogs.report(controls_.start_button->window(), delivery::kMessageTemplateUnreadable);
      break;
    case delivery::ToggleResult::settings_unreadable:
      controls_.start_button->setChecked(false);
      context_.dialogs.report(controls_.start_button->window(), engine_->settings_error());
      break;
    case delivery::ToggleResult::paused:
      show_state(false);
      break;
    case delivery::ToggleResult::started:
      show_state(true);
      break;
  }
}

void DeliveryControls::pause_if_running() {
  if (context_.state.running) toggle();
}

void DeliveryControls::show_state(bool running) {
  QPushButton* b = controls_.start_button;
  b->setIcon(running ? running_picture() : stopped_picture());
  b->setText(QString::fromUtf8(running ? kPauseCaption : kStartCaption));
  b->setStyleSheet(running ? "QPushButton:focus { background-color: rgb(194,238,248); }"
                           : "QPushButton:focus { background-color: rgb(255,255,255); }");
  b->setChecked(running);
  controls_.running_label->setVisible(running);
  emit running_changed();
}

void DeliveryControls::arm(delivery::TimerId timer, int period_ms) {
  QMetaObject::invokeMethod(
      this,
      [this, timer, period_ms] {
        if (!shut_down_) timers_[static_cast<size_t>(timer)].start(period_ms);
      },
      Qt::QueuedConnection);
}

void DeliveryControls::stop_all() {
  // The engine also pauses itself from a pass's thread; timers are only touched on the window thread.
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this] { stop_all(); }, Qt::QueuedConnection);
    return;
  }
  for (auto& t : timers_) t.stop();
}

long long DeliveryControls::now_ms() const { return clock_.elapsed(); }

void DeliveryControls::shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  stop_all();
  engine_->shutdown();
}

}  // namespace varnel::app
