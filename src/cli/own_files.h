// The files that a run reads, which it never replaces.
#pragma once

#include "cli/arguments.h"

namespace pelorin::cli {

// Notes the files that the request names for reading, and refuses, saying why, a target or a
// report that would replace one of them or a file that they refer to; the input itself may be the
// main target. Looks into the inputs only when such a file exists.
bool WritesOnlyItsOwnFiles(const Request& request);

}  // namespace pelorin::cli
