#include "records/pages/card_keys_page.h"

#include <QBrush>

#include "records/pages/card_key_window.h"
#include "records/pages/list_pager_controls.h"
#include "ui/list_view.h"
#include "ui_card_keys_page.h"

namespace varnel::records {
namespace {

constexpr int kFollowMs = 2000;

}  // namespace

CardKeysPage::CardKeysPage(PageContext& context, QWidget* parent)
    : Page(parent), context_(context), ui_(std::make_unique<Ui::CardKeysPage>()) {
  ui_->setupUi(this);
  rs_.attach(context_.db);
  ui::set_columns(ui_->卡密超级列表框, {40, 250, 250});
  ui::set_columns(ui_->库存概览列表框, {250, 90, 90, 90});
  // A delivery on another connection changes the data under the listing.
  follow_.setInterval(kFollowMs);
  connect(&follow_, &QTimer::timeout, this, [this] {
    if (listed_page_ && context_.db.data_version() != listed_at_) relist();
  });
  pager_ = new ListPagerControls(
      {ui_->卡_每页显示编辑框, ui_->卡_总页数标签, ui_->卡_当前页编辑框, ui_->卡_上一页按钮, ui_->卡_跳按钮,
       ui_->卡_下一页按钮},
      rs_, [this](int page) { return list_page(page); }, context_.dialogs, this);
  connect(ui_->卡密查看组合框, &DropDownComboBox::dropping_down, this, &CardKeysPage::fill_items);
  connect(ui_->卡密查看组合框, &QComboBox::activated, pager_, &ListPagerControls::start);
  connect(ui_->添加卡密按钮, &QPushButton::clicked, this, &CardKeysPage::add_card_keys);
}

void CardKeysPage::add_card_keys() {
  CardKeyWindow dialog(context_, window());
  dialog.exec();
  if (listed_page_) relist();
}

void CardKeysPage::relist() { pager_->relist(*listed_page_); }

void CardKeysPage::showEvent(QShowEvent* event) {
  Page::showEvent(event);
  follow_.start();
}

void CardKeysPage::hideEvent(QHideEvent* event) {
  follow_.stop();
  Page::hideEvent(event);
}

CardKeysPage::~CardKeysPage() = default;

void CardKeysPage::entered() {
  if (listed_page_) return relist();
  ui_->卡密查看组合框->clear();
  ui_->卡密查看组合框->addItem(QStringLiteral("请选择"));
  ui_->卡密查看组合框->setCurrentIndex(0);
}

void CardKeysPage::fill_items() {
  QComboBox* combo = ui_->卡密查看组合框;
  combo->clear();
  for (const std::string& name : item_names(rs_)) combo->addItem(QString::fromStdString(name));
  combo->insertItem(0, QString::fromUtf8(kAllItems));
  combo->setCurrentIndex(0);
}

std::optional<PageShown> CardKeysPage::list_page(int page) {
  // Read before listing: a change made meanwhile is listed next time.
  listed_at_ = context_.db.data_version();
  const std::string item = ui_->卡密查看组合框->currentText().toStdString();
  const bool used = ui_->是否以使用选择框->isChecked();
  ui_->卡密超级列表框->clear();
  std::optional<CardKeyListing> keys = list_card_keys(rs_, item, used, page);
  if (!keys) return std::nullopt;
  std::vector<std::vector<std::string>> rows;
  rows.reserve(keys->rows.size());
  for (size_t i = 0; i < keys->rows.size(); ++i)
    rows.push_back({std::to_string(i + 1), std::move(keys->rows[i].account), std::move(keys->rows[i].password)});
  ui::set_rows(ui_->卡密超级列表框, rows);
  if (std::optional<StockCounts> counts = stock_.count(context_.db, rs_, item))
    ui_->卡_库存标签->setText(QString::fromStdString(stock_line(*counts)));
  show_summary(item == kAllItems);
  listed_page_ = keys->shown.page;
  return keys->shown;
}

void CardKeysPage::show_summary(bool all_items) {
  QTreeWidget* summary = ui_->库存概览列表框;
  QTreeWidget* keys = ui_->卡密超级列表框;
  // The key list gives the summary the top of its place.
  const QRect place = summary->geometry().united(keys->geometry());
  summary->setVisible(all_items);
  keys->setGeometry(all_items ? place.adjusted(0, summary->height() + 4, 0, 0) : place);
  if (!all_items) return;
  const std::optional<std::vector<ItemStock>> stocks = item_stocks(rs_);
  if (!stocks) return;
  const int threshold = context_.low_stock_threshold();
  std::vector<std::vector<std::string>> rows;
  for (const ItemStock& s : *stocks)
    rows.push_back({s.item, std::to_string(s.counts.unused), std::to_string(s.counts.used),
                    threshold > 0 ? std::to_string(threshold) : "不提醒"});
  ui::set_rows(summary, rows);
  for (int i = 0; i < summary->topLevelItemCount(); ++i) {
    if ((*stocks)[i].counts.unused >= threshold) continue;
    for (int c = 0; c < summary->columnCount(); ++c) summary->topLevelItem(i)->setForeground(c, QBrush(Qt::red));
  }
}

}  // namespace varnel::records
