#include "app/shop_tray.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace varnel::app {

ShopTray::ShopTray(QObject* parent) : QObject(parent) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  icon_ = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
  icon_->setToolTip(QStringLiteral("Varnel自动发货"));
  icon_->show();
}

ShopTray::~ShopTray() = default;

void ShopTray::tell(const delivery::HealthEvent& event) {
  if (!icon_ || !event.began) return;
  icon_->showMessage(QStringLiteral("Varnel自动发货"), QString::fromStdString(event.text), QSystemTrayIcon::Warning,
                     10000);
}

}  // namespace varnel::app
