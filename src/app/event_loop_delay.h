#pragma once
// The window thread's wait: keeps the Qt event loop running for the delay and also ends on a quit request of
// the application. On any other thread it is a plain wait. Either ends early once `cancel` is cancelled, and
// returns at once when it already is, so exit never waits on it.

#include "im/cancel_token.h"

namespace varnel::app {

void event_loop_delay(int milliseconds, const im::CancelToken& cancel);

}  // namespace varnel::app
