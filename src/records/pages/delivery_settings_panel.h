#pragma once
// The delivery cadence on the system management page ("发货设置"): the five settings of data/settings.ini,
// saved whole and put in force for the next pass.

#include <QWidget>

#include "delivery/delivery_settings.h"
#include "records/pages/page_context.h"

class QCheckBox;
class QLabel;
class QSpinBox;

namespace varnel::records {

class DeliverySettingsPanel : public QWidget {
 public:
  explicit DeliverySettingsPanel(PageContext& context, QWidget* parent = nullptr);

  // Shows the file's values; when the file cannot be used, the values in force and what is wrong.
  void load();

 private:
  void show_settings(const delivery::DeliverySettings& settings);
  delivery::DeliverySettings shown_settings() const;
  void save();

  PageContext& context_;
  QSpinBox* detection_;
  QSpinBox* delivery_;
  QSpinBox* im_wait_;
  QCheckBox* oldest_first_;
  QCheckBox* confirm_chat_;
  QLabel* status_;
};

}  // namespace varnel::records
