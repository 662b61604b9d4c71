#pragma once
// `varnel --set-open-api APP_KEY`: the open platform's set-up of the system page without a window, the app
// secret and the session read from standard input (one a line). The outcome goes to standard output (never
// the secret or the session), a failure to standard error.

#include <istream>
#include <ostream>
#include <string>

#include "app/command_line.h"

namespace varnel::app {

// The exit status: 0 when everything was stored, 1 when not (nothing then changed).
// Secrets that the command does not carry are read from `in`.
int run_set_open_api(const std::string& run_dir, OpenApiCommand command, std::istream& in, std::ostream& out,
                     std::ostream& err);

}  // namespace varnel::app
