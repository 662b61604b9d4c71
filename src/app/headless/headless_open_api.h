#pragma once
// `varnel --set-open-api APP_KEY APP_SECRET SESSION`: the open platform's set-up of the system page without a
// window. The outcome goes to standard output (never the secret or the session), a failure to standard error.

#include <ostream>
#include <string>

#include "app/command_line.h"

namespace varnel::app {

// The exit status: 0 when everything was stored, 1 when not (nothing then changed).
int run_set_open_api(const std::string& run_dir, const OpenApiCommand& command, std::ostream& out, std::ostream& err);

}  // namespace varnel::app
