#pragma once

namespace pelorin::cli {

// From now on, the first SIGINT, SIGTERM or SIGHUP asks the command to stop, which it does within
// a second and cleans up after itself; a second one ends the process at once with exit 1, leaving
// no temporary file and no half-written target. To be called before any other thread starts.
void WatchSignals();

}  // namespace pelorin::cli
