#pragma once
// Where a module writes its lines for the operation log; the window, the headless commands and the tests
// each pass their own.

#include <functional>
#include <string>

namespace varnel {

using LogSink = std::function<void(const std::string&)>;

}  // namespace varnel
