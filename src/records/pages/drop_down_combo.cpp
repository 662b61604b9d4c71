#include "records/pages/drop_down_combo.h"

namespace varnel::records {

void DropDownComboBox::showPopup() {
  emit dropping_down();
  QComboBox::showPopup();
}

}  // namespace varnel::records
