#include "records/pages/card_keys_page.h"

#include "records/pages/card_key_window.h"
#include "records/pages/list_pager_controls.h"
#include "ui/list_view.h"
#include "ui_card_keys_page.h"

namespace varnel::records {

CardKeysPage::CardKeysPage(PageContext& context, QWidget* parent)
    : Page(parent), context_(context), ui_(std::make_unique<Ui::CardKeysPage>()) {
  ui_->setupUi(this);
  ui::set_columns(ui_->卡密超级列表框, {40, 250, 250});
  pager_ = new ListPagerControls(
      {ui_->卡_每页显示编辑框, ui_->卡_总页数标签, ui_->卡_当前页编辑框, ui_->卡_上一页按钮, ui_->卡_跳按钮,
       ui_->卡_下一页按钮},
      context_.main_rs, [this](int page) { return list_page(page); }, context_.dialogs, this);
  connect(ui_->卡密查看组合框, &DropDownComboBox::dropping_down, this, &CardKeysPage::fill_items);
  connect(ui_->卡密查看组合框, &QComboBox::activated, pager_, &ListPagerControls::start);
  connect(ui_->添加卡密按钮, &QPushButton::clicked, this, &CardKeysPage::add_card_keys);
}

void CardKeysPage::add_card_keys() {
  CardKeyWindow dialog(context_, window());
  dialog.exec();
}

CardKeysPage::~CardKeysPage() = default;

void CardKeysPage::entered() {
  ui_->卡密查看组合框->clear();
  ui_->卡密查看组合框->addItem(QStringLiteral("请选择"));
  ui_->卡密查看组合框->setCurrentIndex(0);
}

void CardKeysPage::fill_items() {
  QComboBox* combo = ui_->卡密查看组合框;
  combo->clear();
  for (const std::string& name : item_names(context_.main_rs)) combo->addItem(QString::fromStdString(name));
  combo->insertItem(0, QString::fromUtf8(kAllItems));
  combo->setCurrentIndex(0);
}

std::optional<PageShown> CardKeysPage::list_page(int page) {
  const std::string item = ui_->卡密查看组合框->currentText().toStdString();
  const bool used = ui_->是否以使用选择框->isChecked();
  ui_->卡密超级列表框->clear();
  std::optional<CardKeyListing> keys = list_card_keys(context_.main_rs, item, used, page);
  if (!keys) return std::nullopt;
  std::vector<std::vector<std::string>> rows;
  rows.reserve(keys->rows.size());
  for (size_t i = 0; i < keys->rows.size(); ++i)
    rows.push_back({std::to_string(i + 1), std::move(keys->rows[i].account), std::move(keys->rows[i].password)});
  ui::set_rows(ui_->卡密超级列表框, rows);
  if (std::optional<StockCounts> counts = stock_.count(context_.db, context_.main_rs, item))
    ui_->卡_库存标签->setText(QString::fromStdString(stock_line(*counts)));
  return keys->shown;
}

}  // namespace varnel::records
