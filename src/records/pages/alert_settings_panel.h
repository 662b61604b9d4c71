#pragma once
// Where shop-health alerts go, on the system management page ("提醒设置"): the [alerts] section of
// data/settings.ini and the SMTP password, which is kept in the database, sealed for this computer's user,
// and never shown again.

#include <QWidget>

#include <vector>

#include "alerts/alert_dispatcher.h"
#include "alerts/alert_settings.h"
#include "records/pages/page_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace varnel::records {

class AlertSettingsPanel : public QWidget {
 public:
  explicit AlertSettingsPanel(PageContext& context, QWidget* parent = nullptr);

  // Shows the file's values and whether a password is stored; when the file cannot be used, what is wrong.
  void load();

 private:
  // The form, its explanations and the save button.
  void lay_out();
  void show_settings(const alerts::AlertSettings& settings);
  alerts::AlertSettings shown_settings() const;
  void save();
  void send_test();
  void show_test_results(const std::vector<alerts::ChannelResult>& results);

  PageContext& context_;
  QLineEdit* webhook_url_;
  QComboBox* webhook_format_;
  QLineEdit* smtp_url_;
  QLineEdit* smtp_user_;
  QLineEdit* smtp_password_;
  QLineEdit* mail_from_;
  QLineEdit* mail_to_;
  QSpinBox* low_stock_;
  QPushButton* test_button_;
  QLabel* test_result_;
  QLabel* status_;
};

}  // namespace varnel::records
