#pragma once
// exec() of a modal window blocks the test: this acts on the window once it is up.

#include <QApplication>
#include <QTimer>

#include <functional>

namespace varnel::testing {

inline void when_modal_window(std::function<void(QWidget*)> act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      poll->stop();
      poll->deleteLater();
      act(w);
    }
  });
  poll->start(10);
}

}  // namespace varnel::testing
