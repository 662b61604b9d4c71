#pragma once
// A combo box that says when its list is about to drop down, so that the list can be filled afresh.

#include <QComboBox>

namespace varnel::records {

class DropDownComboBox : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;

  void showPopup() override;

 signals:
  void about_to_drop_down();
};

}  // namespace varnel::records
