#pragma once
// Delivery through the open platform, on the system management page ("开放平台"): which channel reaches the
// marketplace ([marketplace] of data/settings.ini), the longest wait between pulls ([open_api]), the app key
// (data/endpoints.ini) and the app secret and the seller's authorisation, which are kept in the database, sealed
// for this computer's user, and never shown again.

#include <QWidget>

#include "records/pages/page_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace varnel::records {

class OpenApiPanel : public QWidget {
 public:
  explicit OpenApiPanel(PageContext& context, QWidget* parent = nullptr);

  // Shows the channel, the app key and whether the secrets are stored; what is wrong with a file, if anything.
  void load();

 private:
  void lay_out();
  void save();

  PageContext& context_;
  QComboBox* channel_;
  QLineEdit* app_key_;
  QLineEdit* app_secret_;
  QLineEdit* session_;
  QSpinBox* pull_max_;
  QLabel* status_;
};

}  // namespace varnel::records
