// The window thread's wait keeps the Qt event loop running; it ends early only when its own token is
// cancelled, so one owner's exit never cuts the waits of another.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <thread>

#include "app/event_loop_delay.h"

namespace varnel::app {
namespace {

using Clock = std::chrono::steady_clock;
using im::CancelToken;
using std::chrono::milliseconds;

constexpr int kEndless = 600000;  // a wait that only a cancel ends within a test's time

class PumpDelayOnTheEventLoopThread : public ::testing::Test {
 protected:
  int argc_ = 1;
  char name_[10] = "app_tests";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
};

TEST_F(PumpDelayOnTheEventLoopThread, DispatchesEventsAndSitsOutAnotherTokensCancel) {
  CancelToken mine, other;
  bool dispatched = false;
  QObject context;
  QTimer::singleShot(0, &context, [&] { dispatched = true; });
  std::thread canceller([&] { other.cancel(); });  // from another thread, as an engine's exit comes
  const auto start = Clock::now();
  event_loop_delay(300, mine);
  const auto waited = Clock::now() - start;
  canceller.join();
  EXPECT_TRUE(dispatched);
  EXPECT_GE(waited, milliseconds(300));
}

TEST_F(PumpDelayOnTheEventLoopThread, ItsOwnTokenEndsTheWaitFromAnotherThreadOrAnEvent) {
  for (const bool from_event : {false, true}) {
    SCOPED_TRACE(from_event ? "from an event" : "from another thread");
    CancelToken mine;
    QObject context;
    bool safety_net = false;  // a cancel that does not work fails the test instead of hanging it
    QTimer::singleShot(60000, &context, [&] {
      safety_net = true;
      mine.cancel();
    });
    std::thread canceller;
    if (from_event)
      QTimer::singleShot(50, &context, [&] { mine.cancel(); });
    else
      canceller = std::thread([&] {
        std::this_thread::sleep_for(milliseconds(50));
        mine.cancel();
      });
    event_loop_delay(kEndless, mine);
    if (canceller.joinable()) canceller.join();
    EXPECT_FALSE(safety_net);
    event_loop_delay(kEndless, mine);  // returns at once
  }
}

}  // namespace
}  // namespace varnel::app
