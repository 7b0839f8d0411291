// The files that a run reads, which it never replaces.
#pragma once

#include <functional>

#include "cli/arguments.h"

namespace pelorin::cli {

// Notes the files that the request names for reading, and refuses, saying why, a target or a
// report that would replace one of them or a file that they refer to, by whichever path; the input
// itself, named as it is, may be the main target. Looks into the inputs only when such a file
// exists. The report is cleared first, and then `report_cleared` called, so that a run interrupted
// while it looks can still write its report: looking for the report's sake goes on for a while
// after a signal, so that an earlier report is replaced all the same, unless the look takes too
// long.
bool WritesOnlyItsOwnFiles(const Request& request, const std::function<void()>& report_cleared);

// The folder in which `batch` writes the native document of each of its files, in their order:
// of inputs that share a name, all but the first get a folder to themselves.
std::vector<std::string> BatchFolders(const Request& request);

}  // namespace pelorin::cli
