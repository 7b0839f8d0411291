#include "cli/signals.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "cli/arguments.h"
#include "cli/terminal.h"
#include "host/base/files.h"
#include "host/exchange/messages.h"
#include "host/exchange/progress.h"

namespace pelorin::cli {
namespace {

// Whether standard error takes a line now, without waiting: a full pipe that nobody reads must not
// keep the process alive. A pipe that can take anything takes a short line whole.
bool TakesALineAtOnce() {
  pollfd error{.fd = STDERR_FILENO, .events = POLLOUT, .revents = 0};
  return poll(&error, 1, 0) == 1 && (error.revents & POLLOUT) != 0;
}

// Cleans up first, so that nothing that the farewell might wait for can leave files behind.
[[noreturn]] void EndAtOnce(const std::string& farewell) {
  RemoveLeftoverFiles();
  if (TakesALineAtOnce()) {
    static_cast<void>(write(STDERR_FILENO, farewell.data(), farewell.size()));
  }
  _exit(static_cast<int>(ExitCode::kFailed));
}

}  // namespace

void WatchSignals() {
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
  // Threads inherit the mask, so only the watcher ever takes these. It is an ordinary thread, and
  // may do what a signal handler may not.
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  const std::string farewell =
      LineOverProgress(VRNMsgCatalog::BuildMessage("VRNStepMsg.Interrupted"));
  std::thread([stops, farewell] {
    for (bool asked = false;;) {
      int signal = 0;
      if (sigwait(&stops, &signal) != 0) continue;
      if (asked) EndAtOnce(farewell);
      asked = true;
      VRNDisplayAdvController::SetInterrupted(true);
    }
  }).detach();

  // These become failed writes, which are reported.
  for (const int signal : {SIGPIPE, SIGXFSZ}) std::signal(signal, SIG_IGN);
}

}  // namespace pelorin::cli
