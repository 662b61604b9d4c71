#include "app/shop_status_view.h"

#include "delivery/delivery_log.h"

#include <QFontMetrics>
#include <QLabel>

#include <cstdio>

namespace varnel::app {
namespace {

std::string clock_text(const text::LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

std::string status_text(delivery::DeliveryEngine& engine, bool running) {
  std::string line =
      running ? "自动发货:运行中  待发货" + std::to_string(engine.queue().size()) + "单" : "自动发货:未运行";
  const std::optional<delivery::DetectionSummary> seen = engine.last_detection();
  if (!seen) return line + "\n尚未检测订单";
  line += "\n上次检测 " + clock_text(seen->at);
  return line + (seen->page_recognised ? ",已付款" + std::to_string(seen->paid) + "单" : ",未能读到订单页");
}

void set_if_changed(QLabel* label, const std::string& text, const std::string& tip = {}) {
  const QString shown = QString::fromStdString(text);
  if (label->text() != shown) label->setText(shown);
  const QString tool_tip = QString::fromStdString(tip);
  if (label->toolTip() != tool_tip) label->setToolTip(tool_tip);
}

}  // namespace

std::string health_summary(const delivery::OpenHealthState& state) {
  switch (state.state) {
    case delivery::HealthState::delivery_paused:
      return "自动发货已自行暂停,请查看日志";
    case delivery::HealthState::im_closed:
      return "旺旺已关闭,请重新初始化";
    case delivery::HealthState::session_lost:
      // The open platform's state names its app key; the web login's names nothing.
      return state.subject.empty() ? "淘宝登陆可能已失效,请重新登陆"
                                   : delivery::log_line::open_api_authorisation_lost(state.subject);
    case delivery::HealthState::message_owed:
      return "有卡密消息待手工发送";
    case delivery::HealthState::listing_cut:
      return "待发货订单未能全部读取,请查看日志";
    case delivery::HealthState::low_stock:
      return state.subject + " 库存不足";
  }
  return {};
}

ShopStatusView::ShopStatusView(QLabel* status_label, QLabel* health_label, delivery::DeliveryEngine& engine,
                               const delivery::AppState& state, QObject* parent)
    : QObject(parent), status_label_(status_label), health_label_(health_label), engine_(engine), state_(state) {
  follow_.setInterval(1000);
  connect(&follow_, &QTimer::timeout, this, &ShopStatusView::refresh);
  refresh();
}

void ShopStatusView::refresh() {
  const bool running = state_.running;
  if (running != follow_.isActive()) running ? follow_.start() : follow_.stop();
  set_if_changed(status_label_, status_text(engine_, running));
  const std::optional<delivery::OpenHealthState> worst = engine_.health().worst();
  if (!worst) return set_if_changed(health_label_, {});
  // A long item name gives way in the middle, so the end still says what is wrong.
  const QString summary =
      QFontMetrics(health_label_->font())
          .elidedText(QString::fromStdString(health_summary(*worst)), Qt::ElideMiddle, health_label_->width());
  set_if_changed(health_label_, summary.toStdString(), worst->text);
}

}  // namespace varnel::app
