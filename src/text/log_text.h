#pragma once
// Outside text on its way into a log line or an alert: nothing in it can end the line or forge the next one.

#include <string>
#include <string_view>

namespace varnel::text {

// The text with each control character shown as an escape: "\n", "\r", "\t", other ones as "\x00".."\x1F" and
// "\x7F". Everything else, backslashes included (they are common in Windows paths), stays as it is.
std::string log_escaped(std::string_view text);

}  // namespace varnel::text
