#pragma once
// The home page's delivery controls: the start button and its label, the three timers of the passes, and
// the list views that show the engine's queue, retry list and blacklist records.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "delivery/delivery_engine.h"
#include "im/im_windows.h"

class QPushButton;
class QLabel;
class QTreeWidget;

namespace varnel::app {

struct ProgramContext;

class DeliveryControls : public QObject, public delivery::TimersPort {
  Q_OBJECT
 public:
  struct Controls {
    QPushButton* start_button;    // 开始超级按钮
    QLabel* running_label;        // 开始提示标签
    QTreeWidget* queue_view;      // 首页队列超级列表框
    QTreeWidget* retry_view;      // 首页失败超级列表框
    QTreeWidget* blacklist_view;  // 首页黑名单超级列表框
  };

  DeliveryControls(Controls controls, ProgramContext& context, market::Endpoints endpoints, QObject* parent = nullptr);
  ~DeliveryControls() override;

  delivery::DeliveryEngine& engine() { return *engine_; }

  void toggle();
  // The marketplace logout pauses delivery first.
  void pause_if_running();
  // The exit sequence: stops the timers and the passes.
  void shutdown();

  void arm(delivery::TimerId timer, int period_ms) override;
  void stop_all() override;
  long long now_ms() const override;

 signals:
  // Delivery started or paused, by the operator or by the engine itself.
  void running_changed();

 private:
  void show_state(bool running);
  // Shows `rows` in the view whenever the list changes.
  void watch(delivery::OrderList& list, QTreeWidget* view, std::function<std::vector<delivery::OrderRow>()> rows);

  Controls controls_;
  ProgramContext& context_;
  std::array<QTimer, 3> timers_;
  QElapsedTimer clock_;
  bool shut_down_ = false;
  std::unique_ptr<delivery::DeliveryEngine> engine_;
};

}  // namespace varnel::app
