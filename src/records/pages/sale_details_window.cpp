#include "records/pages/sale_details_window.h"

#include <QtConcurrent/QtConcurrentRun>

#include "delivery/card_key_store.h"
#include "ui_sale_details_window.h"

namespace varnel::records {

SaleDetailsWindow::SaleDetailsWindow(PageContext& context, std::string order_number, SaleDetails details,
                                     QWidget* parent)
    : QDialog(parent),
      context_(context),
      order_number_(std::move(order_number)),
      details_(std::move(details)),
      ui_(std::make_unique<Ui::SaleDetailsWindow>()) {
  ui_->setupUi(this);
  setFixedSize(size());
  const auto show = [](QLabel* label, const std::string& text) {
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(text));
  };
  show(ui_->订单号标签, order_number_);
  show(ui_->买家旺旺标签, details_.buyer);
  ui_->商品名称编辑框->setPlainText(QString::fromStdString(details_.item_name));
  show(ui_->发货日期标签, details_.delivered);
  show(ui_->卡密帐号标签, details_.account);
  show(ui_->卡密密码标签, details_.password);
  show(ui_->状态标签, details_.state);
  connect(ui_->记录关闭按钮, &QPushButton::clicked, this, &QDialog::close);
  connect(ui_->重新发送, &QPushButton::clicked, this, &SaleDetailsWindow::resend);
  connect(&resend_, &QFutureWatcher<ResendOutcome>::finished, this, &SaleDetailsWindow::resent);
}

SaleDetailsWindow::~SaleDetailsWindow() { resend_.waitForFinished(); }

void SaleDetailsWindow::reject() {
  if (resend_.isRunning()) {
    context_.dialogs.report(this, "重新发送卡密中,不能关闭!");
    return;
  }
  QDialog::reject();
}

void SaleDetailsWindow::resend() {
  if (resend_.isRunning()) return;
  const im::ImWindows im = context_.im ? context_.im->windows() : im::ImWindows{};
  if (const auto refused = resend_refusal(details_, im, context_.state)) return tell(*refused);
  // Past the refusal the windows are known, so there is an IM client.
  ui_->重新发送->setEnabled(false);
  // The IM operations may run on any thread; on this one the lock would freeze the window while a pass
  // holds it.
  resend_.setFuture(QtConcurrent::run(
      [with = ResendContext{context_.im->window_system, im, context_.state, context_.im->timing, context_.im->waits},
       sale = details_] { return resend_card_key(with, sale); }));
}

void SaleDetailsWindow::resent() {
  ui_->重新发送->setEnabled(true);
  const ResendOutcome outcome = resend_.result();
  tell(outcome);
  // A message the engine still owes the buyer is owed no more; unnoted, the engine sends it once more.
  if (outcome == ResendOutcome::sent && !delivery::note_message_sent_by_hand(context_.db, order_number_))
    context_.log("重新发送卡密--" + order_number_ + "--已发出,但未能记入数据库,卡密消息可能会再次自动补发!");
}

void SaleDetailsWindow::tell(ResendOutcome outcome) {
  context_.dialogs.report(this, resend_box_text(outcome, details_.buyer));
  context_.log(resend_log_line(outcome, order_number_, details_.buyer));
}

}  // namespace varnel::records
