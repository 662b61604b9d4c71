#pragma once
// The system management page: its inner tabs for the message template, the rating text and the
// operator's account.

#include <memory>

#include "records/pages/page.h"
#include "records/pages/page_context.h"

namespace Ui {
class SystemPage;
}

namespace varnel::records {

class SystemPage : public Page {
  Q_OBJECT
 public:
  explicit SystemPage(PageContext& context, QWidget* parent = nullptr);
  ~SystemPage() override;

 private:
  void inner_tab_changed(int index);

  PageContext& context_;
  std::unique_ptr<Ui::SystemPage> ui_;
};

}  // namespace varnel::records
