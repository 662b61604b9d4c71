#pragma once
// Waiting a fixed time for another program to react without freezing the calling thread's windows.
//
// On the thread that runs the Qt event loop the wait keeps dispatching events and also ends on a quit
// request of the application; on any other thread it is a plain wait. Either ends early once `cancel` is
// cancelled, and returns at once when it already is, so exit never waits on a pass that is pausing.

#include "im/cancel_token.h"

namespace varnel::im {

void pump_delay(int milliseconds, const CancelToken& cancel);

}  // namespace varnel::im
