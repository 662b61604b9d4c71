#pragma once
// `varnel --backup FOLDER`: a scheduled backup, the same copy and record as the system page's. Opens no window
// and takes no lock on the run directory (it only reads the database, so the program may be running on it
// meanwhile); the outcome goes to standard output, a failure to standard error.

#include <ostream>
#include <string>

#include "text/date_text.h"

namespace varnel::app {

// The exit status: 0 when the copy was made and recorded, 1 when not (nothing then changed).
int run_headless_backup(const std::string& run_dir, const std::string& folder, const text::LocalTime& today,
                        std::ostream& out, std::ostream& err);

}  // namespace varnel::app
