#include "records/pages/open_api_panel.h"

#include "records/pages/panel_layout.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <optional>

#include "delivery/channel_choice.h"
#include "delivery/delivery_settings.h"
#include "records/open_api_setup.h"
#include "text/utf8_path.h"

namespace varnel::records {
namespace {

constexpr const char* kNote =
    "开放平台发货不需要登陆淘宝:付款消息由开放平台推送,约一秒内发现新订单,并在发货前核对订单状态和退款。"
    "App Key、App Secret 在开放平台的应用管理中查看,授权码是卖家授权给本应用后得到的 SessionKey。"
    "App Secret 和授权码只保存在加密的数据库中,保存后不再显示,留空则保持原值。修改在下次开始自动发货时生效。";

QLineEdit* secret_box(const char* name, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setEchoMode(QLineEdit::Password);
  return box;
}

// A secret left empty keeps the stored one.
std::optional<std::string> typed_secret(const QLineEdit* box) {
  const std::string typed = box->text().toStdString();
  return typed.empty() ? std::nullopt : std::optional<std::string>(typed);
}

}  // namespace

OpenApiPanel::OpenApiPanel(PageContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      channel_(new QComboBox(this)),
      app_key_(new QLineEdit(this)),
      app_secret_(secret_box("开放平台AppSecret框", this)),
      session_(secret_box("开放平台授权码框", this)),
      pull_max_(new QSpinBox(this)),
      status_(new QLabel(this)) {
  lay_out();
  load();
}

void OpenApiPanel::lay_out() {
  channel_->setObjectName(QStringLiteral("开放平台渠道框"));
  channel_->addItem(QStringLiteral("网页(登陆淘宝后读取已卖出的宝贝)"));
  channel_->addItem(QStringLiteral("开放平台(付款推送)"));
  app_key_->setObjectName(QStringLiteral("开放平台AppKey框"));
  pull_max_->setObjectName(QStringLiteral("开放平台最长拉取间隔框"));
  pull_max_->setRange(delivery::kLeastPullMaxSeconds, delivery::kMostPullMaxSeconds);
  pull_max_->setSuffix(QStringLiteral(" 秒"));
  pull_max_->setToolTip(
      QStringLiteral("没有新付款时,拉取付款消息的间隔从1秒起逐次加倍,最长为此值;有付款后回到1秒。"
                     "越长越省开放平台的调用次数,没有订单之后的第一笔订单最多多等这么久。"));
  status_->setObjectName(QStringLiteral("开放平台提示标签"));
  status_->setWordWrap(true);
  auto* note = new QLabel(QString::fromUtf8(kNote), this);
  note->setWordWrap(true);
  auto* save_button = new QPushButton(QStringLiteral("保存"), this);
  save_button->setObjectName(QStringLiteral("开放平台保存按钮"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("发货渠道:"), channel_);
  form->addRow(QStringLiteral("最长拉取间隔:"), pull_max_);
  form->addRow(QStringLiteral("App Key:"), app_key_);
  form->addRow(QStringLiteral("App Secret:"), app_secret_);
  form->addRow(QStringLiteral("授权码:"), session_);
  stack_panel(this, form, note, {save_button}, {status_});
  connect(save_button, &QPushButton::clicked, this, [this] { save(); });
}

void OpenApiPanel::load() {
  const delivery::LoadedChannelKind channel =
      delivery::load_channel_kind(delivery::settings_file(text::utf8_path(context_.run_dir)));
  const OpenApiSetupShown shown = current_open_api_setup(text::utf8_path(context_.run_dir), context_.db);
  channel_->setCurrentIndex(channel.kind == delivery::ChannelKind::open_api ? 1 : 0);
  pull_max_->setValue(channel.pull_max_seconds);
  app_key_->setText(QString::fromStdString(shown.app_key));
  app_secret_->clear();
  session_->clear();
  app_secret_->setPlaceholderText(shown.secret_stored ? QStringLiteral("已保存,留空则不变") : QString());
  session_->setPlaceholderText(shown.session_stored ? QStringLiteral("已保存,留空则不变") : QString());
  const std::string& error = !channel.error.empty()  ? channel.error
                             : !shown.error.empty()  ? shown.error
                             : shown.secrets_foreign ? std::string(kOpenApiSecretsFromElsewhere)
                                                     : std::string();
  status_->setStyleSheet(error.empty() ? QString() : QStringLiteral("color: rgb(200, 0, 0);"));
  status_->setText(QString::fromStdString(error));
}

void OpenApiPanel::save() {
  const std::string error =
      save_open_api_setup(text::utf8_path(context_.run_dir), context_.db,
                          {app_key_->text().toStdString(), typed_secret(app_secret_), typed_secret(session_)});
  const bool open_api = channel_->currentIndex() == 1;
  const std::filesystem::path settings = delivery::settings_file(text::utf8_path(context_.run_dir));
  if (!error.empty() ||
      !delivery::save_channel_kind(settings, open_api ? delivery::ChannelKind::open_api : delivery::ChannelKind::web) ||
      !delivery::save_pull_max_seconds(settings, pull_max_->value())) {
    const std::string shown = error.empty() ? "保存失败!" : error;
    context_.dialogs.report(this, shown);
    context_.log("开放平台--" + shown);
    return;
  }
  load();
  context_.dialogs.report(this, "保存成功!");
  context_.log(std::string("开放平台--已保存:App Key ") + app_key_->text().toStdString() + ",发货渠道:" +
               (open_api ? "开放平台" : "网页") + ",最长拉取间隔" + std::to_string(pull_max_->value()) + "秒");
}

}  // namespace varnel::records
