#include "records/pages/sales_page.h"

#include <QRegularExpression>

#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "records/pages/list_pager_controls.h"
#include "records/pages/sale_details_window.h"
#include "records/pages/sales_chart.h"
#include "text/utf8_path.h"
#include "ui/list_view.h"
#include "ui_sales_page.h"

namespace varnel::records {
namespace {

constexpr int kOrderColumn = 1;

}  // namespace

SalesPage::SalesPage(PageContext& context, QWidget* parent)
    : Page(parent), context_(context), ui_(std::make_unique<Ui::SalesPage>()) {
  ui_->setupUi(this);
  rs_.attach(context_.db);
  ui::set_columns(ui_->出售超级列表框, {40, 135, 250, 120});
  ui_->出售组合框->setCurrentIndex(0);
  const QDate today = QDate::currentDate();
  ui_->售后日期框->setDate(today);
  ui_->售后日期框1->setDate(today);
  pager_ = new ListPagerControls(
      {ui_->记录_每页显示编辑框, ui_->记录_总页数标签, ui_->记录_当前页编辑框, ui_->记录_上一页按钮, ui_->记录_跳按钮,
       ui_->记录_下一页按钮},
      rs_, [this](int page) { return list_page(page); }, context_.dialogs, this);
  chart_ = new SalesChart(ui_->出售图表页);
  chart_->setObjectName(QStringLiteral("出售图表"));
  (new QVBoxLayout(ui_->出售图表页))->addWidget(chart_);
  // The paging controls belong to the list: under the chart they would page nothing the operator sees.
  connect(ui_->出售视图选择夹, &QTabWidget::currentChanged, this, [this](int tab) {
    for (QWidget* w : findChildren<QWidget*>(QRegularExpression(QStringLiteral("^记录_"))))
      w->setVisible(tab == ui_->出售视图选择夹->indexOf(ui_->出售列表页));
  });
  connect(ui_->出售搜索按钮, &QPushButton::clicked, this, &SalesPage::run_search);
  connect(ui_->出售编辑框, &QLineEdit::returnPressed, this, &SalesPage::run_search);
  connect(ui_->出售超级列表框, &QTreeWidget::itemDoubleClicked, this, &SalesPage::show_details);
  connect(ui_->出售导出按钮, &QPushButton::clicked, this, &SalesPage::export_result);
}

SalesPage::~SalesPage() = default;

void SalesPage::entered() { refresh_chart(); }

void SalesPage::run_search() {
  if (ui_->售后查询选择框->isChecked() && ui_->售后日期框->date() > ui_->售后日期框1->date()) {
    context_.dialogs.report(this, "开始日期不能晚于结束日期!");
    return;
  }
  pager_->start();
  refresh_chart();
}

void SalesPage::refresh_chart() {
  if (std::optional<std::vector<DayCount>> days = sales_per_day(rs_, context_.clock())) chart_->show_days(*days);
}

SalesSearch SalesPage::search() const {
  SalesSearch s{ui_->出售组合框->currentText().toStdString(), ui_->出售编辑框->text().toStdString(), {}, {}};
  if (ui_->售后查询选择框->isChecked()) {
    s.from = ui_->售后日期框->date().toString(Qt::ISODate).toStdString();
    s.to = ui_->售后日期框1->date().toString(Qt::ISODate).toStdString();
  }
  return s;
}

std::optional<PageShown> SalesPage::list_page(int page) {
  ui_->出售超级列表框->clear();
  SalesListing listing = list_sales(rs_, search(), page);
  std::vector<std::vector<std::string>> rows;
  rows.reserve(listing.rows.size());
  for (size_t i = 0; i < listing.rows.size(); ++i) {
    SaleRow& r = listing.rows[i];
    rows.push_back({std::to_string(i + 1), std::move(r.order_number), std::move(r.item_name), std::move(r.buyer)});
  }
  ui::set_rows(ui_->出售超级列表框, rows);
  ui_->出售记录数标签->setText(listing.found > 0 ? QStringLiteral("共%1条记录").arg(listing.found)
                                                 : QStringLiteral("没有找到记录"));
  return listing.shown;
}

void SalesPage::show_details() {
  QTreeWidgetItem* item = ui_->出售超级列表框->currentItem();
  if (!item || !item->isSelected()) return;
  const std::string order = item->text(kOrderColumn).toStdString();
  store::DbRecordset details_rs;
  details_rs.attach(context_.db);
  auto* window = new SaleDetailsWindow(context_, order, sale_details(details_rs, order), this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->open();
}

void SalesPage::export_result() {
  const std::optional<std::string> chosen = context_.dialogs.save_file(this, "导出出售记录", "CSV文件(*.csv)|*.csv");
  if (!chosen) return;
  // A name typed without a suffix gets the one the file is.
  std::string path = *chosen;
  if (text::utf8_path(path).extension().empty()) path += ".csv";
  std::optional<long long> written;
  {
    std::ofstream out(text::utf8_path(path), std::ios::binary | std::ios::trunc);
    if (out) written = export_sales(rs_, search(), out);
    if (written && !out.flush()) written.reset();
  }
  if (written) {
    context_.dialogs.report(this, "导出出售记录--成功!" + std::to_string(*written) + "条\n" + path);
    context_.log("导出出售记录--成功!" + std::to_string(*written) + "条");
  } else {
    context_.dialogs.report(this, "导出出售记录--失败!");
    context_.log("导出出售记录--失败!");
  }
}

}  // namespace varnel::records
