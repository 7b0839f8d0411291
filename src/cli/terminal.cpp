#include "cli/terminal.h"

#include <fmt/core.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "host/base/files.h"
#include "host/exchange/messages.h"

namespace pelorin::cli {
namespace {

using std::chrono::steady_clock;

constexpr std::chrono::milliseconds kProgressPeriod(100);
constexpr std::string_view kEraseLine = "\r\x1b[K";

// A message that cannot be shown must not end the conversion.
void Write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

// Whether the message names its file already: a catalog's message by one of its parameters, which
// begins with the file itself, is a path to it or the path of another regular file that exists, as
// a file kept beside the target is, or is the prefix that names a file as its content's messages
// begin ("plate.stp: "); another by the file's name in its text. What else a parameter
// holds, such as a product's name, never counts, however much it looks like a path.
bool NamesItsFile(const Message& message, std::string_view file) {
  if (message.key.empty()) return message.text.find(file) != std::string::npos;
  return std::ranges::any_of(message.parameters, [&](const VRNUnicodeString& parameter) {
    struct stat status {};
    return parameter.starts_with(message.file) || VRNSplitPath(parameter).FileName() == file ||
           parameter == FilePrefix(message.file) ||
           (parameter.find('/') != std::string::npos && lstat(parameter.c_str(), &status) == 0 &&
            S_ISREG(status.st_mode));
  });
}

// Columns that a character takes on a terminal: two for the wide scripts of East Asia and for
// emoji, none for a combining accent, one for any other.
std::size_t ColumnsOf(char32_t character) {
  constexpr std::pair<char32_t, char32_t> kWide[] = {
      {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},  {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},  {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},  {0x1F300, 0x1F64F},
      {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
  if (character >= 0x300 && character <= 0x36F) return 0;
  const bool wide = std::ranges::any_of(kWide, [&](const auto& range) {
    return character >= range.first && character <= range.second;
  });
  return wide ? 2 : 1;
}

// The line cut to one column less than the terminal is wide: a line that wrapped would leave its
// first rows behind when it is erased. Asked at each draw, the width follows a resized window.
std::string FitToTerminal(std::string line) {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col < 2) return line;
  const std::size_t room = size.ws_col - 1U;
  std::size_t columns = 0;
  for (std::size_t at = 0; at < line.size();) {
    const auto lead = static_cast<unsigned char>(line[at]);
    const std::size_t length = lead >= 0xF0U ? 4 : lead >= 0xE0U ? 3 : lead >= 0xC0U ? 2 : 1;
    char32_t character = length == 1 ? lead : lead & (0x7FU >> length);
    for (std::size_t next = at + 1; next < at + length && next < line.size(); ++next) {
      character = (character << 6U) | (static_cast<unsigned char>(line[next]) & 0x3FU);
    }
    columns += ColumnsOf(character);
    if (columns > room) {
      line.resize(at);
      break;
    }
    at += length;
  }
  return line;
}

}  // namespace

Terminal::Terminal() : next_progress_(steady_clock::now()) {
  interactive = isatty(STDERR_FILENO) != 0;
}

void Terminal::Add(const Message& message) {
  if (message.severity == Severity::kInformation) return;
  Journal::Add(message);
  ClearProgress();
  Write(MessageLine(message));
}

// A new phase or item is shown at once, since it may last long; a count alone moves at most
// once a period, so that the terminal is not flooded.
void Terminal::ShowProgress(std::string_view phase, int done, int total, std::string_view comment) {
  if (!interactive) return;
  const bool moved = phase != shown_phase_ || comment != shown_comment_;
  if (!moved && steady_clock::now() < next_progress_) return;
  std::string line = total > 0 || done > 0
                         ? fmt::format("{} [{}/{}]", phase, done, std::max(done, total))
                         : std::string(phase);
  if (!comment.empty()) line += fmt::format(" {:.50}", Printable(comment));
  line = FitToTerminal(std::move(line));
  if (line == shown_) return;
  next_progress_ = steady_clock::now() + kProgressPeriod;
  progress_shown_ = true;
  shown_phase_ = phase;
  shown_comment_ = comment;
  Write(std::string(kEraseLine) + line);
  shown_ = std::move(line);
}

void Terminal::ClearProgress() {
  if (std::exchange(progress_shown_, false)) Write(kEraseLine);
  // Shown again at the next word of progress.
  shown_.clear();
  shown_phase_.clear();
  shown_comment_.clear();
}

std::string MessageLine(const Message& message) {
  const char* const label = message.severity == Severity::kWarning ? "warning" : "error";
  // As a reader's warnings do, each message names its file, so that the messages of runs side by
  // side can be told apart. One that names its file already is left as it is.
  const std::string file = VRNSplitPath(message.file).FileName();
  const bool named = file.empty() || NamesItsFile(message, file);
  return fmt::format("pelorin: {}: {}{}\n", label, named ? "" : Printable(file) + ": ",
                     Printable(message.text));
}

std::string LineOverProgress(const Message& message) {
  return (isatty(STDERR_FILENO) != 0 ? std::string(kEraseLine) : std::string()) +
         MessageLine(message);
}

std::string Printable(std::string_view text) {
  std::string printable(text);
  std::ranges::replace_if(
      printable, [](unsigned char c) { return std::iscntrl(c) != 0; }, ' ');
  return printable;
}

}  // namespace pelorin::cli
