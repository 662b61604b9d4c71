#pragma once
// The page "卡密管理": the card keys of one item or of every item, used or not, one page at a time, with
// the chosen item's stock under the list and, for every item, a summary of each item's stock above it. What
// it lists follows the data: it is listed again when the page shows, after an import, and while it shows,
// whenever a delivery or anything else changed the database.

#include <QTimer>

#include <memory>
#include <optional>

#include "records/card_key_stock.h"
#include "records/list_pager.h"
#include "records/pages/page.h"
#include "records/pages/page_context.h"
#include "store/db_recordset.h"

namespace Ui {
class CardKeysPage;
}

namespace varnel::records {

class ListPagerControls;

class CardKeysPage : public Page {
  Q_OBJECT
 public:
  explicit CardKeysPage(PageContext& context, QWidget* parent = nullptr);
  ~CardKeysPage() override;

  // Before the first listing the combo offers only "请选择" until its list drops down; afterwards the listing
  // shown is listed again.
  void entered() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void relist();
  void show_summary(bool all_items);
  void fill_items();
  // 添加卡密: the card-key window, modal over the main window.
  void add_card_keys();
  std::optional<PageShown> list_page(int page);

  PageContext& context_;
  store::DbRecordset rs_;  // this list's own, on the window thread's connection
  std::unique_ptr<Ui::CardKeysPage> ui_;
  ListPagerControls* pager_ = nullptr;
  StockCounter stock_;
  std::optional<int> listed_page_;  // the page shown, once a listing was
  store::DataVersion listed_at_;
  QTimer follow_;  // while the page shows
};

}  // namespace varnel::records
