#include "records/pages/drop_down_combo_box.h"

namespace varnel::records {

void DropDownComboBox::showPopup() {
  emit about_to_drop_down();
  QComboBox::showPopup();
}

}  // namespace varnel::records
