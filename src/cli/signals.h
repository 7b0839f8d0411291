#pragma once

#include "cli/arguments.h"

namespace pelorin::cli {

// From now on, the first SIGINT, SIGTERM or SIGHUP asks the command to stop, which it does within
// a second and cleans up after itself; a second one ends the process at once by that signal,
// leaving no temporary file and no half-written target. A signal that was ignored when the process
// started stays ignored. To be called before any other thread starts.
void WatchSignals();

// The exit code of a command that has ended, all cleaned up. Once a signal asked it to stop, the
// process ends here: by that signal when the command failed, as it would have without a watcher;
// with the code when the command had done its work before it heard the signal.
int Ended(ExitCode code);

}  // namespace pelorin::cli
