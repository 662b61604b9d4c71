#pragma once
// The program's icon in the desktop's tray, where there is one: a balloon for each health state that begins,
// so that the operator hears of it with the window hidden behind others.

#include <QObject>

#include <memory>

#include "delivery/shop_health.h"

class QSystemTrayIcon;

namespace varnel::app {

class ShopTray : public QObject {
  Q_OBJECT
 public:
  explicit ShopTray(QObject* parent = nullptr);
  ~ShopTray() override;

  // Shows a beginning in a balloon; an ending is only logged (window thread).
  void tell(const delivery::HealthEvent& event);
  bool shown() const { return icon_ != nullptr; }

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace varnel::app
