#pragma once
// The window "详细记录": one sale with its item and card key, and "重新发送", which sends the card key to the
// buyer once more. The send runs on a worker thread (it waits for a delivery pass to finish and for the IM
// client); until it ends the window cannot be closed.

#include <QDialog>
#include <QFutureWatcher>

#include <memory>
#include <string>

#include "im/cancel_token.h"
#include "records/pages/page_context.h"
#include "records/sale_resend.h"
#include "records/sales.h"

namespace Ui {
class SaleDetailsWindow;
}

namespace varnel::records {

class SaleDetailsWindow : public QDialog {
  Q_OBJECT
 public:
  SaleDetailsWindow(PageContext& context, std::string order_number, SaleDetails details, QWidget* parent = nullptr);
  ~SaleDetailsWindow() override;  // lets a send under way end (exit has ended its waits)

  void reject() override;

 private:
  void resend();
  void resent();
  void tell(ResendOutcome outcome);

  PageContext& context_;
  const std::string order_number_;
  const SaleDetails details_;
  std::unique_ptr<Ui::SaleDetailsWindow> ui_;
  QFutureWatcher<ResendOutcome> resend_;
};

}  // namespace varnel::records
