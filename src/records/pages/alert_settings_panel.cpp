#include "records/pages/alert_settings_panel.h"

#include "records/pages/panel_layout.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include "delivery/delivery_settings.h"
#include "store/db_settings.h"
#include "text/utf8_path.h"

namespace varnel::records {
namespace {

constexpr const char* kNote =
    "出现掉线、旺旺关闭、库存不足、消息未发出、发货暂停等情况时,通过webhook(钉钉、飞书机器人或自己的接收地址)"
    "和邮件提醒。"
    "地址留空则不使用该方式。邮件密码保存在加密的数据库中,不写入设置文件。";
constexpr const char* kSavedPassword = "已保存";

QLineEdit* line_edit(const char* name, const char* placeholder, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setPlaceholderText(QString::fromUtf8(placeholder));
  return box;
}

QString text_of(const QLineEdit* box) { return box->text().trimmed(); }

}  // namespace

AlertSettingsPanel::AlertSettingsPanel(PageContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      webhook_url_(line_edit("提醒设置网址编辑框", "https://... (留空不使用)", this)),
      webhook_format_(new QComboBox(this)),
      smtp_url_(line_edit("提醒设置邮件服务器编辑框", "smtps://smtp.example.com:465 (留空不使用)", this)),
      smtp_user_(line_edit("提醒设置邮件用户编辑框", "", this)),
      smtp_password_(line_edit("提醒设置邮件密码编辑框", "", this)),
      mail_from_(line_edit("提醒设置发件人编辑框", "shop@example.com", this)),
      mail_to_(line_edit("提醒设置收件人编辑框", "多个地址用,或;分开", this)),
      low_stock_(new QSpinBox(this)),
      test_button_(new QPushButton(QStringLiteral("发送测试提醒"), this)),
      test_result_(new QLabel(this)),
      status_(new QLabel(this)) {
  webhook_format_->setObjectName(QStringLiteral("提醒设置格式选择框"));
  // In the order of alerts::WebhookFormat.
  webhook_format_->addItems({QStringLiteral("json"), QStringLiteral("钉钉"), QStringLiteral("飞书")});
  smtp_password_->setEchoMode(QLineEdit::Password);
  low_stock_->setObjectName(QStringLiteral("提醒设置库存阈值框"));
  low_stock_->setRange(0, alerts::kMaxLowStock);
  low_stock_->setSuffix(QStringLiteral(" 个"));
  low_stock_->setSpecialValueText(QStringLiteral("0 (不提醒)"));
  test_button_->setObjectName(QStringLiteral("提醒设置测试按钮"));
  test_result_->setObjectName(QStringLiteral("提醒设置测试结果标签"));
  test_result_->setWordWrap(true);
  status_->setObjectName(QStringLiteral("提醒设置提示标签"));
  status_->setWordWrap(true);
  status_->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
  lay_out();
  connect(test_button_, &QPushButton::clicked, this, [this] { send_test(); });
  load();
}

void AlertSettingsPanel::lay_out() {
  auto* note = new QLabel(QString::fromUtf8(kNote), this);
  note->setObjectName(QStringLiteral("提醒设置说明标签"));
  note->setWordWrap(true);
  auto* save_button = new QPushButton(QStringLiteral("保存"), this);
  save_button->setObjectName(QStringLiteral("提醒设置保存按钮"));
  auto* test_note = new QLabel(QStringLiteral("测试提醒按已保存的设置发送,请先保存。"), this);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("webhook地址:"), webhook_url_);
  form->addRow(QStringLiteral("webhook格式:"), webhook_format_);
  form->addRow(QStringLiteral("邮件服务器:"), smtp_url_);
  form->addRow(QStringLiteral("邮件用户名:"), smtp_user_);
  form->addRow(QStringLiteral("邮件密码:"), smtp_password_);
  form->addRow(QStringLiteral("发件人:"), mail_from_);
  form->addRow(QStringLiteral("收件人:"), mail_to_);
  form->addRow(QStringLiteral("库存提醒阈值(0为不提醒):"), low_stock_);
  stack_panel(this, form, note, {save_button, test_button_}, {test_note, test_result_, status_});
  connect(save_button, &QPushButton::clicked, this, [this] { save(); });
}

void AlertSettingsPanel::load() {
  const alerts::LoadedAlertSettings loaded =
      alerts::load_alert_settings(delivery::settings_file(text::utf8_path(context_.run_dir)));
  show_settings(loaded.settings);
  const store::StoredSecret password = store::read_secret(context_.db, alerts::kSmtpPasswordSetting);
  const bool foreign = password.state == store::StoredSecret::State::foreign;
  status_->setText(QString::fromUtf8(!loaded.error.empty() ? loaded.error.c_str()
                                     : foreign             ? alerts::kSmtpPasswordFromElsewhere
                                                           : ""));
  smtp_password_->clear();
  smtp_password_->setPlaceholderText(password.readable() ? QString::fromUtf8(kSavedPassword) : QString());
  // The program starts its dispatcher once the database is open, after the pages were built.
  test_button_->setEnabled(context_.alerts.dispatcher() != nullptr);
}

void AlertSettingsPanel::show_settings(const alerts::AlertSettings& settings) {
  webhook_url_->setText(QString::fromStdString(settings.webhook_url));
  webhook_format_->setCurrentIndex(static_cast<int>(settings.webhook_format));
  smtp_url_->setText(QString::fromStdString(settings.smtp_url));
  smtp_user_->setText(QString::fromStdString(settings.smtp_user));
  mail_from_->setText(QString::fromStdString(settings.mail_from));
  mail_to_->setText(QString::fromStdString(settings.mail_to));
  low_stock_->setValue(settings.low_stock);
}

alerts::AlertSettings AlertSettingsPanel::shown_settings() const {
  return {text_of(webhook_url_).toStdString(),
          static_cast<alerts::WebhookFormat>(webhook_format_->currentIndex()),
          text_of(smtp_url_).toStdString(),
          text_of(smtp_user_).toStdString(),
          text_of(mail_from_).toStdString(),
          text_of(mail_to_).toStdString(),
          low_stock_->value()};
}

void AlertSettingsPanel::save() {
  const alerts::AlertSettings settings = shown_settings();
  if (const std::optional<alerts::SettingsFault> fault = alerts::settings_fault(settings)) {
    context_.dialogs.report(this, fault->message);
    return;
  }
  // An empty box keeps the password stored: it is never shown, so it cannot be typed again to keep it.
  const std::string typed = smtp_password_->text().toStdString();
  if ((!typed.empty() && !store::write_secret(context_.db, alerts::kSmtpPasswordSetting, typed)) ||
      !alerts::save_alert_settings(delivery::settings_file(text::utf8_path(context_.run_dir)), settings)) {
    context_.dialogs.report(this, "保存失败!");
    context_.log("提醒设置--保存失败!");
    return;
  }
  if (alerts::AlertDispatcher* dispatcher = context_.alerts.dispatcher())
    dispatcher->set_settings(settings, store::read_secret(context_.db, alerts::kSmtpPasswordSetting).value);
  context_.alerts.saved(settings);
  load();
  context_.dialogs.report(this, "保存成功!");
  // The addresses stay out of the log: a webhook address carries its robot's token.
  context_.log("提醒设置--已保存");
}

void AlertSettingsPanel::send_test() {
  test_button_->setEnabled(false);
  test_result_->setText(QStringLiteral("正在发送测试提醒..."));
  QPointer<AlertSettingsPanel> panel(this);
  context_.alerts.dispatcher()->send_test([panel](std::vector<alerts::ChannelResult> results) {
    // Called on the dispatcher's worker: the panel is only touched on the window thread, if it is still there.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [panel, results = std::move(results)] {
          if (panel) panel->show_test_results(results);
        },
        Qt::QueuedConnection);
  });
}

void AlertSettingsPanel::show_test_results(const std::vector<alerts::ChannelResult>& results) {
  test_button_->setEnabled(true);
  if (results.empty()) {
    test_result_->setText(QStringLiteral("没有设置webhook地址或邮件服务器,未发送。"));
    return;
  }
  QStringList lines;
  for (const alerts::ChannelResult& result : results)
    lines << QString::fromUtf8(alerts::channel_name(result.channel)) + QStringLiteral(": ") +
                 (result.sent ? QStringLiteral("发送成功")
                              : QStringLiteral("发送失败,") + QString::fromStdString(result.reason));
  test_result_->setText(lines.join('\n'));
}

}  // namespace varnel::records
