#include "records/pages/delivery_settings_panel.h"

#include "records/pages/panel_layout.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "text/utf8_path.h"

namespace varnel::records {
namespace {

constexpr const char* kNote =
    "默认值(检测60秒,发货5秒,旺旺等待1000毫秒)适合反应较慢的旺旺,是最稳妥的设置。旺旺反应快时可调短旺旺等待;"
    "发货间隔为0时连续发货:一单发完立即发下一单,队列发完立即检测新订单(最多每10秒一次)。核对旺旺聊天窗口:"
    "只在聊天窗口标题是买家旺旺名时发货,"
    "旺旺聊天窗口标题不显示旺旺名时才取消。修改从下一轮起生效。";

QSpinBox* spin_box(const char* name, const delivery::SettingRange& range, const char* unit, int step, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setRange(range.min, range.max);
  box->setSuffix(QString::fromUtf8(unit));
  box->setSingleStep(step);
  return box;
}

}  // namespace

DeliverySettingsPanel::DeliverySettingsPanel(PageContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      detection_(spin_box("发货设置检测间隔框", delivery::kSettingRanges[0], " 秒", 10, this)),
      delivery_(spin_box("发货设置发货间隔框", delivery::kSettingRanges[1], " 秒", 1, this)),
      im_wait_(spin_box("发货设置旺旺等待框", delivery::kSettingRanges[2], " 毫秒", 100, this)),
      oldest_first_(new QCheckBox(QStringLiteral("先付款的订单先发货"), this)),
      confirm_chat_(new QCheckBox(QStringLiteral("发货前核对旺旺聊天窗口"), this)),
      status_(new QLabel(this)) {
  delivery_->setSpecialValueText(QStringLiteral("0 秒 (连续发货)"));
  oldest_first_->setObjectName(QStringLiteral("发货设置先付款先发货框"));
  confirm_chat_->setObjectName(QStringLiteral("发货设置核对聊天窗口框"));
  status_->setObjectName(QStringLiteral("发货设置提示标签"));
  status_->setWordWrap(true);
  status_->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
  auto* note = new QLabel(QString::fromUtf8(kNote), this);
  note->setObjectName(QStringLiteral("发货设置说明标签"));
  note->setWordWrap(true);
  auto* save_button = new QPushButton(QStringLiteral("保存"), this);
  save_button->setObjectName(QStringLiteral("发货设置保存按钮"));
  auto* defaults_button = new QPushButton(QStringLiteral("恢复默认"), this);
  defaults_button->setObjectName(QStringLiteral("发货设置默认按钮"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("检测新订单间隔:"), detection_);
  form->addRow(QStringLiteral("发货间隔:"), delivery_);
  form->addRow(QStringLiteral("旺旺等待:"), im_wait_);
  form->addRow(QString(), oldest_first_);
  form->addRow(QString(), confirm_chat_);
  stack_panel(this, form, note, {save_button, defaults_button}, {status_});

  connect(save_button, &QPushButton::clicked, this, [this] { save(); });
  connect(defaults_button, &QPushButton::clicked, this, [this] { show_settings({}); });
  load();
}

void DeliverySettingsPanel::load() {
  const delivery::LoadedDeliverySettings loaded =
      delivery::load_delivery_settings(delivery::settings_file(text::utf8_path(context_.run_dir)));
  status_->setText(QString::fromStdString(loaded.error));
  show_settings(loaded.error.empty() ? loaded.settings
                                     : context_.state.delivery_settings().value_or(delivery::DeliverySettings{}));
}

void DeliverySettingsPanel::show_settings(const delivery::DeliverySettings& settings) {
  detection_->setValue(settings.detection_seconds);
  delivery_->setValue(settings.delivery_seconds);
  im_wait_->setValue(settings.im_wait_ms);
  oldest_first_->setChecked(settings.oldest_first);
  confirm_chat_->setChecked(settings.confirm_chat);
}

delivery::DeliverySettings DeliverySettingsPanel::shown_settings() const {
  return {detection_->value(), delivery_->value(), im_wait_->value(), oldest_first_->isChecked(),
          confirm_chat_->isChecked()};
}

void DeliverySettingsPanel::save() {
  const delivery::DeliverySettings settings = shown_settings();
  if (!delivery::save_delivery_settings(delivery::settings_file(text::utf8_path(context_.run_dir)), settings)) {
    context_.dialogs.report(this, "保存失败!");
    context_.log("发货设置--保存失败!");
    return;
  }
  // The file is read whole again at the next start; the passes take it from here on.
  context_.state.set_delivery_settings(settings);
  load();
  context_.dialogs.report(this, "保存成功!");
  context_.log("发货设置--已保存:" + delivery::settings_text(settings));
}

}  // namespace varnel::records
