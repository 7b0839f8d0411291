#include "cli/signals.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "cli/terminal.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/exchange/messages.h"
#include "host/exchange/progress.h"

namespace pelorin::cli {
namespace {

constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};

// The first signal that asked the command to stop; 0 while none has.
std::atomic<int> stopping_signal = 0;
bool pipe_signal_ignored_at_start = false;
bool ends_by_pipe_signal = false;  // once standard output's reader has left

// Whether standard error takes a line now, without waiting: a full pipe that nobody reads must not
// keep the process alive. A pipe that can take anything takes a short line whole.
bool TakesALineAtOnce() {
  pollfd error{.fd = STDERR_FILENO, .events = POLLOUT, .revents = 0};
  return poll(&error, 1, 0) == 1 && (error.revents & POLLOUT) != 0;
}

// As if the signal had found the process without a watcher: the shell that started it sees it die
// by that signal, and a loop of commands stops. Nothing that the process holds is freed.
[[noreturn]] void DieBy(int signal) {
  struct sigaction fatal {};
  fatal.sa_handler = SIG_DFL;
  sigemptyset(&fatal.sa_mask);
  sigaction(signal, &fatal, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(static_cast<int>(ExitCode::kFailed));  // not reached
}

// Cleans up first, so that nothing that the farewell might wait for can leave files behind.
[[noreturn]] void EndAtOnce(const std::string& farewell, int signal) {
  RemoveLeftoverFiles();
  if (TakesALineAtOnce()) {
    static_cast<void>(write(STDERR_FILENO, farewell.data(), farewell.size()));
  }
  DieBy(signal);
}

}  // namespace

void WatchSignals() {
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : kStops) {
    // One that was ignored when the process started, as nohup and a script's "&" ask, stays so.
    struct sigaction disposition {};
    if (sigaction(signal, nullptr, &disposition) == 0 && disposition.sa_handler == SIG_IGN) {
      continue;
    }
    sigaddset(&stops, signal);
  }
  // Threads inherit the mask, so only the watcher ever takes these. It is an ordinary thread, and
  // may do what a signal handler may not.
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  const std::string farewell =
      LineOverProgress(VRNMsgCatalog::BuildMessage("VRNStepMsg.Interrupted"));
  std::thread([stops, farewell] {
    for (;;) {
      int signal = 0;
      if (sigwait(&stops, &signal) != 0) continue;
      if (int none = 0; !stopping_signal.compare_exchange_strong(none, signal)) {
        EndAtOnce(farewell, signal);
      }
      // Another that is already waiting, as when a stopped process was signalled twice, is the
      // second signal: the command must not get to unwind before it is taken.
      constexpr timespec kNoWait{};
      if (const int second = sigtimedwait(&stops, nullptr, &kNoWait); second > 0) {
        EndAtOnce(farewell, second);
      }
      VRNDisplayAdvController::SetInterrupted(true);
    }
  }).detach();

  // These become failed writes, which are reported; a standard output that its reader closed is
  // seen where it is written, so that standard error, which may go into the same pipe, cannot end
  // the command half-way.
  pipe_signal_ignored_at_start = std::signal(SIGPIPE, SIG_IGN) == SIG_IGN;
  std::signal(SIGXFSZ, SIG_IGN);
  // The process ends once the command stops: see Ended.
  LeaveObjectsWhenInterrupted();
}

bool ReaderHasLeft(int error) { return error == EPIPE && !pipe_signal_ignored_at_start; }

void EndByPipeSignal() { ends_by_pipe_signal = true; }

int Ended(ExitCode code) {
  const int signal = stopping_signal.load();
  if (signal == 0 && !ends_by_pipe_signal) return static_cast<int>(code);
  // The objects that the command left hold no draft or temporary file; what they hold in memory
  // goes with the process, at once.
  RemoveLeftoverFiles();
  static_cast<void>(std::fflush(nullptr));
  if (signal != 0 && code == ExitCode::kFailed) DieBy(signal);
  if (ends_by_pipe_signal) DieBy(SIGPIPE);
  _exit(static_cast<int>(code));
}

}  // namespace pelorin::cli
