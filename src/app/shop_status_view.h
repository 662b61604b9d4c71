#pragma once
// The home page's one-line view of the shop: whether delivery runs, what the last detection saw, how many
// orders wait, and the worst health state open, in red. While delivery runs it follows the engine each
// second; otherwise it changes only when told.

#include <QObject>
#include <QTimer>

#include <string>

#include "delivery/delivery_engine.h"

class QLabel;

namespace varnel::app {

// A few words for the worst state, the whole log line being its tool tip.
std::string health_summary(const delivery::OpenHealthState& state);

class ShopStatusView : public QObject {
  Q_OBJECT
 public:
  ShopStatusView(QLabel* status_label, QLabel* health_label, delivery::DeliveryEngine& engine,
                 const delivery::AppState& state, QObject* parent = nullptr);

  // Reads the engine again (window thread): after a start or pause and after a health state changed.
  void refresh();

 private:
  QLabel* status_label_;
  QLabel* health_label_;
  delivery::DeliveryEngine& engine_;
  const delivery::AppState& state_;
  QTimer follow_;
};

}  // namespace varnel::app
