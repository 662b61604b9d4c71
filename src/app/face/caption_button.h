#pragma once
// A picture button of the window's title band (minimise, close): it shows one of three pictures, the
// pressed one while held down, the hover one while the mouse is over it, else the normal one.

#include <QImage>
#include <QObject>

class QPushButton;

namespace varnel::app {

class CaptionButton : public QObject {
 public:
  // `pictures`: the normal, hover and pressed pictures side by side, each as large as the button.
  CaptionButton(QPushButton& button, QImage pictures);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPushButton& button_;
  const QImage pictures_;
};

}  // namespace varnel::app
