// The files that a run reads, which it never replaces.
#pragma once

#include <functional>

#include "cli/arguments.h"

namespace pelorin::cli {

// Notes the files that the request names for reading, and refuses, saying why, a target or a
// report that would replace one of them or a file that they refer to; the input itself may be the
// main target. Looks into the inputs only when such a file exists, and only after the report has
// been cleared and `report_cleared` called, so that a run interrupted while it looks can still
// write its report.
bool WritesOnlyItsOwnFiles(const Request& request, const std::function<void()>& report_cleared);

}  // namespace pelorin::cli
