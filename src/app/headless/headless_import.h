#pragma once
// `varnel --import FILE --item NAME`: the card-key window's import for scripts and scheduled jobs. Opens no
// window; the outcome goes to standard output, a failure to standard error.

#include <ostream>
#include <string>

#include "app/command_line.h"

namespace varnel::app {

// The exit status: 0 when the file was stored, 1 when nothing was (the program holds the run directory,
// the file is missing, unreadable or malformed, the database failed).
int run_headless_import(const std::string& run_dir, const ImportCommand& command, std::ostream& out, std::ostream& err);

}  // namespace varnel::app
