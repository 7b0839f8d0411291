/*
 * Collects the text, counters and check results of one conversion and appends them to the journal
 * when the report ends. Lines go into the text at once, while counters, checks and largest
 * deviations wait in maps until they are summed up. Reports nest: each new one becomes current and
 * restores the one before it on ending, and the free functions at the end write to whichever is
 * current.
 */
#include "host/exchange/report.h"

#include <cmath>
#include <limits>
#include <utility>

#include "host/base/version.h"
#include "host/exchange/messages.h"

namespace pelorin {
namespace {

VRNReport* current_report = nullptr;

std::string_view Label(Direction direction) {
  if (direction == Direction::kImport) return "STEP import";
  return direction == Direction::kExport ? "STEP export" : "mesh export";
}

std::string_view Label(AsmItem item) {
  switch (item) {
    case AsmItem::kProduct:
      return "Products";
    case AsmItem::kComponent:
      return "Components";
    case AsmItem::kProductOccurrence:
      return "Occurrences of products";
    case AsmItem::kComponentOccurrence:
      return "Occurrences of components";
    // Of the listed items, kFile is the one that gets here.
    default:
      return "Referenced files";
  }
}

std::string_view Label(AsmStatus status) {
  if (status == AsmStatus::kGood) return "transferred";
  return status == AsmStatus::kFailed ? "failed or invalid" : "renamed or altered";
}

std::string_view Label(ElementStatus status) {
  switch (status) {
    case ElementStatus::kDefective:
      return "defective";
    case ElementStatus::kTransferred:
      return "transferred";
    case ElementStatus::kEmpty:
      return "empty";
    case ElementStatus::kEmptyAnnotation:
      return "without geometry";
    default:
      return "not transferred";
  }
}

}  // namespace

VRNReport::VRNReport(Direction direction, std::string_view input_path)
    : outer_(std::exchange(current_report, this)), file_(input_path) {
  PutCharMsg(Concat("Pelorin ", Version(), ": ", Label(direction), " of ", input_path));
}

VRNReport::~VRNReport() {
  // Some checks run when the input document is released, after the task has summed up.
  if (!checks_summed_up_) PutMsgPropertiesStatus();
  PutCounters();
  // Without a current journal the text is dropped with the report.
  if (Journal* journal = Journal::Current()) journal->report += text_ + '\n';
  current_report = outer_;
}

// Lines that the module writes itself name unpacked files too.
void VRNReport::PutCharMsg(std::string_view text) {
  text_.append(ShownText(VRNUnicodeString(text))) += '\n';
}

void VRNReport::PutMessage(const Message& message) { PutCharMsg(ReportLine(message)); }

void VRNReport::PutReportMsg(FileEvent event, std::string_view file_name) {
  // The line break in front sets each file's block apart from the text before it.
  PutCharMsg(Concat(event == FileEvent::kStart ? "\nStart of " : "\nEnd of ", file_name));
}

void VRNReport::PutReportMsg(ElementStatus status, std::string_view problem,
                             std::string_view element) {
  PutCharMsg(Concat(element, ": ", problem, " (", Label(status), ')'));
}

void VRNReport::PutReportAsm(AsmItem item, AsmStatus status, int count) {
  // A key that is new starts at zero, so a count may be taken back before or after it is added.
  structure_[{item, status}] += count;
}

void VRNReport::PutReport(std::string_view element, ElementStatus status, int count) {
  elements_[{VRNUnicodeString(element), status}] += count;
}

void VRNReport::UpdatePropertiesStatus(std::string_view kind, bool passed) {
  Checks& checks = checks_[VRNUnicodeString(kind)];
  ++(passed ? checks.passed : checks.failed);
  // A check that comes after a summing up makes the destructor sum up once more. The totals are
  // not reset: after 3 passed checks were listed, one late failure gives a second list with 3
  // passed and 1 failed.
  checks_summed_up_ = false;
  if (Journal* journal = Journal::Current()) {
    // The new outcome is combined with the status that the journal already holds, not put in its
    // place.
    journal->validation =
        journal->validation & (passed ? ValidationStatus::kPassed : ValidationStatus::kFailed);
  }
}

void VRNReport::SetLastMaxError(std::string_view quantity, std::string_view subject,
                                double percent) {
  // A deviation that is not a number is larger than any that is.
  if (std::isnan(percent)) percent = std::numeric_limits<double>::infinity();
  // An empty subject marks an entry that was just made, so the first deviation is kept even at 0
  // percent. After that only a larger one replaces it: with 2.5 for A, 2.5 for B and 4 for C, A
  // stays until C comes.
  MaxError& largest = max_errors_[VRNUnicodeString(quantity)];
  if (largest.subject.empty() || percent > largest.percent)
    largest = {VRNUnicodeString(subject), percent};
}

void VRNReport::PutMsgPropertiesStatus() {
  // The destructor does not reach this line for a report without checks, because checks_summed_up_
  // starts as true; that text appears only when a caller asks for the summing up.
  PutCharMsg(checks_.empty() ? "\nValidation properties: none checked"
                             : "\nValidation properties:");
  for (const auto& [kind, checks] : checks_) {
    PutCharMsg(Concat("  ", kind, ": ", checks.passed, " passed, ", checks.failed, " failed"));
  }
  if (!max_errors_.empty()) PutCharMsg("Largest deviations:");
  for (const auto& [quantity, error] : max_errors_) {
    // SetLastMaxError turns a value that is not a number into infinity, so both cases are shown as
    // out of range.
    const VRNUnicodeString amount = std::isfinite(error.percent)
                                        ? Concat(FormatGeneral(error.percent, 3), " %")
                                        : VRNUnicodeString("out of range");
    PutCharMsg(Concat("  ", quantity, ": ", amount, " in ", error.subject));
  }
  checks_summed_up_ = true;
}

void VRNReport::PutCounters() {
  if (structure_.empty() && elements_.empty()) return;
  PutCharMsg("\nSummary:");
  for (const auto& [key, count] : structure_) {
    // Counts that were taken back entirely are left out: adding 2 and then -2 leaves an entry of 0
    // in the map, which prints no line.
    if (count > 0) PutCharMsg(Concat("  ", Label(key.first), ": ", count, ' ', Label(key.second)));
  }
  for (const auto& [key, count] : elements_) {
    if (count > 0) PutCharMsg(Concat("  ", key.first, ": ", count, ' ', Label(key.second)));
  }
}

VRNReport* StaticReport() { return current_report; }

void PutCharMsg(std::string_view text) {
  if (current_report) current_report->PutCharMsg(text);
}

void PutReportAsm(AsmItem item, AsmStatus status, int count) {
  if (current_report) current_report->PutReportAsm(item, status, count);
}

void PutReport(std::string_view element, ElementStatus status, int count) {
  if (current_report) current_report->PutReport(element, status, count);
}

}  // namespace pelorin
