#include "app/event_loop_delay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace varnel::app {
namespace {

bool on_event_loop_thread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

void event_loop_delay(int milliseconds, const im::CancelToken& cancel) {
  if (cancel.cancelled()) return;
  const int delay = std::max(0, milliseconds);
  if (on_event_loop_thread()) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire a few per cent early; the other program gets the whole delay.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A quit request of the application ends the wait as well.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    // Polls the token, which may be cancelled from any thread.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (cancel.cancelled()) loop.quit();
    });
    poll.start(20);
    timer.start(delay);
    loop.exec();
    return;
  }
  cancel.wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(delay));
}

}  // namespace varnel::app
