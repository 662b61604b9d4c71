#include "records/pages/list_pager_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "ui/dialogs.h"

namespace varnel::records {

ListPagerControls::ListPagerControls(Controls controls, store::DbRecordset& rs, ListPager::ListPage list_page,
                                     ui::Dialogs& dialogs, QObject* parent)
    : QObject(parent),
      controls_(controls),
      pager_(rs, std::move(list_page)),
      dialogs_(dialogs),
      accepted_page_size_(controls.page_size->text()) {
  // Both boxes take only whole numbers from the keyboard.
  for (QLineEdit* box : {controls_.page_size, controls_.current_page})
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]*"), box));
  controls_.current_page->setAlignment(Qt::AlignCenter);
  connect(controls_.previous, &QPushButton::clicked, this, [this] { press(PagerButton::previous); });
  connect(controls_.jump, &QPushButton::clicked, this, [this] { press(PagerButton::jump); });
  connect(controls_.next, &QPushButton::clicked, this, [this] { press(PagerButton::next); });
}

void ListPagerControls::start() {
  const std::string typed = controls_.page_size->text().toStdString();
  if (page_size_from_text(typed) < 1) {
    controls_.page_size->setText(accepted_page_size_);
    dialogs_.report(controls_.page_size->window(), kPageSizeRefused);
    return;
  }
  accepted_page_size_ = controls_.page_size->text();
  show(pager_.start(typed));
}

void ListPagerControls::relist(int page) { show(pager_.list(page)); }

void ListPagerControls::press(PagerButton button) {
  show(pager_.press(button, controls_.page_count->text().toStdString(), controls_.current_page->text().toStdString()));
}

void ListPagerControls::show(const std::optional<PageShown>& shown) {
  if (!shown) return;
  controls_.page_count->setText(QString::number(shown->page_count));
  controls_.current_page->setText(QString::number(shown->page));
}

}  // namespace varnel::records
