#include "host/exchange/journal.h"

#include <algorithm>
#include <utility>

namespace pelorin {
namespace {

Journal* current_journal = nullptr;

}  // namespace

ValidationStatus operator&(ValidationStatus a, ValidationStatus b) {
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

void CreateReportBox(const VRNUnicodeString& file_name) {
  if (current_journal) current_journal->boxes.push_back(file_name);
}

}  // namespace pelorin
