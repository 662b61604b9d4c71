#include "im/window_system.h"

#include <algorithm>
#include <chrono>

namespace varnel::im {

void WindowSystem::pump_delay(int milliseconds, const CancelToken& cancel) {
  if (cancel.cancelled()) return;
  cancel.wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, milliseconds)));
}

}  // namespace varnel::im
