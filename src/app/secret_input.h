#pragma once
// Secrets for the commands without a window come on standard input, never in the arguments, where every user
// of the computer can read them (ps, /proc).

#include <istream>
#include <optional>
#include <string>

namespace varnel::app {

// One line of `in` without its line end. When standard input is a terminal, `prompt` is written to standard
// error first and the typed text is not echoed. Nothing at the end of input.
std::optional<std::string> read_secret_line(std::istream& in, const char* prompt);

}  // namespace varnel::app
