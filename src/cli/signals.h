#pragma once

#include "cli/arguments.h"

namespace pelorin::cli {

// From now on, the first SIGINT, SIGTERM or SIGHUP asks the command to stop, which it does within
// a second and cleans up after itself; a second one ends the process at once by that signal,
// leaving no temporary file and no half-written target. A signal that was ignored when the process
// started stays ignored. To be called before any other thread starts.
void WatchSignals();

// Whether a write into a pipe that failed with this errno found its reader gone, as when
// `pelorin open ... | head -1` has had its line: the reader took what it wanted, and the write is
// no failure (standard output's then ends the process as SIGPIPE would have ended it without the
// watcher). Not so when SIGPIPE was ignored at the start, which asks for the failure.
bool ReaderHasLeft(int error);
// From now on, Ended ends the process by SIGPIPE, quietly, once the command has cleaned up.
void EndByPipeSignal();

// The exit code of a command that has ended, all cleaned up. Once a signal asked it to stop, the
// process ends here: by that signal when the command failed, as it would have without a watcher;
// with the code when the command had done its work before it heard the signal. After
// EndByPipeSignal, by SIGPIPE unless a signal that asked to stop found the command unfinished.
int Ended(ExitCode code);

}  // namespace pelorin::cli
