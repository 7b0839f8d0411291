/*
 * Collects messages in the innermost live Journal, which is found through one static pointer. Each
 * journal remembers the one it replaced and restores it on destruction, so journals must be
 * destroyed in the reverse order of their creation.
 */
#include "host/exchange/journal.h"

#include <algorithm>
#include <ranges>
#include <utility>

namespace pelorin {
namespace {

Journal* current_journal = nullptr;

}  // namespace

ValidationStatus operator&(ValidationStatus a, ValidationStatus b) {
  // kNone is neutral and kFailed wins from either side; for other pairs the left operand stands.
  if (a == ValidationStatus::kNone) return b;
  return b == ValidationStatus::kFailed ? b : a;
}

Journal::Journal() : outer_(std::exchange(current_journal, this)) {}

Journal::~Journal() { current_journal = outer_; }

Journal* Journal::Current() { return current_journal; }

Severity Journal::Worst() const {
  Severity worst = Severity::kInformation;
  for (const Message& message : messages) worst = std::max(worst, message.severity);
  return worst;
}

VRNUnicodeString Journal::ReportOfFailure() const {
  const auto last_error =
      std::ranges::find(messages | std::views::reverse, Severity::kError, &Message::severity);
  if (last_error == messages.rend()) return report;
  const VRNUnicodeString line = ReportLine(*last_error) + '\n';
  // An error that already closes the report is not repeated.
  if (report.ends_with(line)) return report;
  // A conversion's report ends with an empty line already.
  return Concat(report, report.empty() || report.ends_with("\n\n") ? "" : "\n", line);
}

VRNUnicodeString ReportLine(const Message& message) {
  std::string_view label = "<E> ";
  if (message.severity == Severity::kInformation) label = "<I> ";
  if (message.severity == Severity::kWarning) label = "<W> ";
  return Concat(label, message.text);
}

void CreateReportBox(const VRNUnicodeString& file_name) {
  // Without a live journal the request is dropped.
  if (current_journal) current_journal->boxes.push_back(file_name);
}

}  // namespace pelorin
