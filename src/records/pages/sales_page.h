#pragma once
// The page "出售记录": the sales of an order, of a buyer or all of them, optionally within a range of
// delivery days, a page at a time; a double-click shows one sale in "详细记录"; "导出" writes the whole
// result of the search to a CSV file.

#include <memory>
#include <string>

#include "records/list_pager.h"
#include "records/pages/page.h"
#include "records/pages/page_context.h"
#include "records/sales.h"
#include "store/db_recordset.h"

namespace Ui {
class SalesPage;
}

namespace varnel::records {

class ListPagerControls;
class SalesChart;

class SalesPage : public Page {
  Q_OBJECT
 public:
  explicit SalesPage(PageContext& context, QWidget* parent = nullptr);
  ~SalesPage() override;

  // The chart of the last 30 days is drawn afresh on entering the page and after each search.
  void entered() override;

 private:
  SalesSearch search() const;
  std::optional<PageShown> list_page(int page);
  void show_details();
  void export_result();
  // The search button and Enter in the search box; a day range that ends before it starts is refused.
  void run_search();
  void refresh_chart();

  PageContext& context_;
  store::DbRecordset rs_;  // this list's own, on the window thread's connection
  std::unique_ptr<Ui::SalesPage> ui_;
  ListPagerControls* pager_ = nullptr;
  SalesChart* chart_ = nullptr;
};

}  // namespace varnel::records
