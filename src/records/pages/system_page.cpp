#include "records/pages/system_page.h"

#include "ui_system_page.h"

namespace varnel::records {

namespace {
constexpr int kAccountTab = 2;
}

SystemPage::SystemPage(PageContext& context, QWidget* parent)
    : Page(parent), context_(context), ui_(std::make_unique<Ui::SystemPage>()) {
  ui_->setupUi(this);
  connect(ui_->系统管理高级选择夹, &QTabWidget::currentChanged, this, &SystemPage::inner_tab_changed);
}

SystemPage::~SystemPage() = default;

void SystemPage::inner_tab_changed(int index) {
  if (index == kAccountTab) ui_->修改密码帐号标签->setText(QString::fromStdString(context_.state.operator_account));
}

}  // namespace varnel::records
