#pragma once
// The sales export without a window: the run directory's database searched as the sales page does, the
// whole result written to a CSV file.

#include <ostream>
#include <string>

#include "app/command_line.h"

namespace varnel::app {

// 0 with the outcome on `out`, or 1 with the reason on `err`.
int run_sales_export(const std::string& run_dir, const SalesExportRequest& request, std::ostream& out,
                     std::ostream& err);

}  // namespace varnel::app
