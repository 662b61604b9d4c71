#pragma once
// A combo box that says when its list is about to drop down, so its entries can be read afresh then.

#include <QComboBox>

namespace varnel::records {

class DropDownComboBox : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  void showPopup() override;

 signals:
  void dropping_down();
};

}  // namespace varnel::records
