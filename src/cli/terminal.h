#pragma once

#include <chrono>
#include <string>

#include "host/exchange/journal.h"

namespace pelorin::cli {

// Writes messages to standard error as they come and, if that is a terminal, a line of progress.
class Terminal final : public Journal {
 public:
  Terminal();
  ~Terminal() override { ClearProgress(); }

  void Add(const Message& message) override;
  void ShowProgress(std::string_view phase, int done, int total, std::string_view comment) override;
  void ClearProgress();

 private:
  std::chrono::steady_clock::time_point next_progress_;
  bool progress_shown_ = false;
  std::string shown_;  // the line of progress on the terminal
  std::string shown_phase_;
  std::string shown_comment_;
};

// "pelorin: error: <text>" and a line break; "warning" for a warning.
std::string MessageLine(const Message& message);
// The same, written over a line of progress when standard error is a terminal: for a writer that
// cannot wait for the Terminal.
std::string LineOverProgress(const Message& message);

// With control characters, which a file could use to command the terminal, made harmless.
std::string Printable(std::string_view text);

}  // namespace pelorin::cli
