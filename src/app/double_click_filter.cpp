#include "app/double_click_filter.h"

#include <QAbstractButton>
#include <QEvent>

namespace varnel::app {
namespace {

// The second click of a double click comes as a press, the double click, then a release: the button is let
// up at the double click, so that the release clicks nothing.
class DoubleClickFilter : public QObject {
 public:
  explicit DoubleClickFilter(QAbstractButton* button) : QObject(button), button_(button) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick) return false;
    button_->setDown(false);
    return true;
  }

 private:
  QAbstractButton* button_;
};

}  // namespace

void ignore_double_clicks(QAbstractButton* button) { button->installEventFilter(new DoubleClickFilter(button)); }

}  // namespace varnel::app
