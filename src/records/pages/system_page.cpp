#include "records/pages/system_page.h"

#include <QVBoxLayout>

#include "records/pages/accounts_panel.h"
#include "records/pages/alert_settings_panel.h"
#include "records/pages/backup_panel.h"
#include "records/pages/delivery_settings_panel.h"
#include "records/pages/open_api_panel.h"
#include "ui_system_page.h"

namespace varnel::records {
namespace {

constexpr int kAccountTab = 2;
constexpr const char* kAccountMarker = "#帐号:123456789#";
constexpr const char* kPasswordMarker = "#密码:123456789#";

struct SaveTexts {
  const char* box;
  const char* log;
};
// The message template's texts end in a full-width "！", the rating text's in an ASCII "!".
SaveTexts save_texts(TemplateKind kind, bool saved) {
  if (kind == TemplateKind::message)
    return saved ? SaveTexts{"保存成功！", "旺旺消息内容设置--成功！"}
                 : SaveTexts{"保存失败！", "旺旺消息内容设置--失败！"};
  return saved ? SaveTexts{"保存成功!", "评价保存--成功!"} : SaveTexts{"保存失败!", "评价保存--失败!"};
}

}  // namespace

SystemPage::SystemPage(PageContext& context, QWidget* parent)
    : Page(parent), context_(context), ui_(std::make_unique<Ui::SystemPage>()) {
  ui_->setupUi(this);
  accounts_ = new AccountsPanel(context_, ui_->系统帐号管理页);
  (new QVBoxLayout(ui_->系统帐号管理页))->addWidget(accounts_);
  ui_->系统管理高级选择夹->addTab(new BackupPanel(context_), QStringLiteral("数据备份"));
  delivery_settings_ = new DeliverySettingsPanel(context_);
  ui_->系统管理高级选择夹->addTab(delivery_settings_, QStringLiteral("发货设置"));
  alert_settings_ = new AlertSettingsPanel(context_);
  ui_->系统管理高级选择夹->addTab(alert_settings_, QStringLiteral("提醒设置"));
  open_api_ = new OpenApiPanel(context_);
  ui_->系统管理高级选择夹->addTab(open_api_, QStringLiteral("开放平台"));
  connect(ui_->系统管理高级选择夹, &QTabWidget::currentChanged, this, &SystemPage::inner_tab_changed);
  connect(ui_->旺旺消息添加按钮, &QPushButton::clicked, this, [this] {
    append_to_preview(ui_->旺旺消息编辑框->toPlainText().toStdString());
    ui_->旺旺消息编辑框->clear();
  });
  connect(ui_->旺旺消息添加帐号按钮, &QPushButton::clicked, this, [this] { append_to_preview(kAccountMarker); });
  connect(ui_->旺旺消息添加密码按钮, &QPushButton::clicked, this, [this] { append_to_preview(kPasswordMarker); });
  connect(ui_->旺旺消息清空按钮, &QPushButton::clicked, this, [this] {
    // The template being built is lost: an empty one asks nothing.
    if (!preview_.empty() && !context_.dialogs.ask(this, "确定清空正在编辑的旺旺消息内容吗?")) return;
    preview_.clear();
    ui_->旺旺消息预览编辑框->clear();
  });
  connect(ui_->旺旺消息保存按钮, &QPushButton::clicked, this, [this] { save(TemplateKind::message, preview_); });
  connect(ui_->评价保存按钮, &QPushButton::clicked, this,
          [this] { save(TemplateKind::rating, ui_->评价消息编辑框->toPlainText().toStdString()); });
}

SystemPage::~SystemPage() = default;

void SystemPage::entered() {
  preview_ = box_text(context_.state.message_template());
  ui_->旺旺消息预览编辑框->setPlainText(QString::fromStdString(preview_));
  ui_->评价消息编辑框->setPlainText(QString::fromStdString(box_text(context_.state.rating_text())));
  delivery_settings_->load();
  alert_settings_->load();
  open_api_->load();
}

void SystemPage::inner_tab_changed(int index) {
  if (index == kAccountTab) accounts_->shown();
}

void SystemPage::append_to_preview(const std::string& piece) {
  preview_ += piece;
  ui_->旺旺消息预览编辑框->setPlainText(QString::fromStdString(preview_));
}

void SystemPage::save(TemplateKind kind, const std::string& box_text) {
  const bool saved = save_template(context_.run_dir, kind, box_text, context_.state);
  const SaveTexts texts = save_texts(kind, saved);
  context_.dialogs.report(this, texts.box);
  context_.log(texts.log);
}

}  // namespace varnel::records
