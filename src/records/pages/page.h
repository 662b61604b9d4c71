#pragma once
// A management page of the main window's navigation tabs.

#include <QWidget>

namespace varnel::records {

class Page : public QWidget {
 public:
  using QWidget::QWidget;
  // The navigation tabs have just switched to this page.
  virtual void entered() {}
};

}  // namespace varnel::records
