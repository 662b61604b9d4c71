#pragma once
// The page "卡密管理": the card keys of one item or of every item, used or not, one page at a time, with
// the chosen item's stock under the list.

#include <memory>
#include <optional>

#include "records/card_key_stock.h"
#include "records/list_pager.h"
#include "records/pages/page.h"
#include "records/pages/page_context.h"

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

  // The combo offers only "请选择" until its list drops down; the list and the paging keep what they show.
  void entered() override;

 private:
  void fill_items();
  // 添加卡密: the card-key window, modal over the main window.
  void add_card_keys();
  std::optional<PageShown> list_page(int page);

  PageContext& context_;
  std::unique_ptr<Ui::CardKeysPage> ui_;
  ListPagerControls* pager_ = nullptr;
  StockCounter stock_;
};

}  // namespace varnel::records
