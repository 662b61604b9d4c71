// The window system's wait on a desktop whose windows live on threads of their own: it ends early only when
// its own token is cancelled, so one owner's exit (an engine, the main window) never cuts the waits of another.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "sandbox/im/sim_desktop.h"

namespace varnel::im {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kEndless = 600000;  // a wait that only a cancel ends within a test's time

TEST(PumpDelayOnAWorker, SitsOutItsTimeWhenAnotherTokenIsCancelled) {
  sandbox::SimDesktop desktop;
  CancelToken mine, other;
  Clock::duration waited{};
  std::thread worker([&] {
    const auto start = Clock::now();
    desktop.pump_delay(300, mine);
    waited = Clock::now() - start;
  });
  other.cancel();
  worker.join();
  EXPECT_GE(waited, milliseconds(300));
  EXPECT_FALSE(mine.cancelled());
}

TEST(PumpDelayOnAWorker, ItsOwnTokenEndsTheWaitAndEveryLaterOneAtOnce) {
  sandbox::SimDesktop desktop;
  CancelToken mine;
  std::promise<void> waiting, first, second;
  std::thread worker([&] {
    waiting.set_value();
    desktop.pump_delay(kEndless, mine);
    first.set_value();
    desktop.pump_delay(kEndless, mine);
    second.set_value();
  });
  // Whether the first wait has begun by then or not, the token ends it.
  waiting.get_future().wait();
  mine.cancel();
  EXPECT_EQ(first.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(second.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  worker.join();
}

}  // namespace
}  // namespace varnel::im
