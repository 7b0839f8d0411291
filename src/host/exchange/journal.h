#pragma once

#include <cstdint>

#include "host/base/text.h"
#include "host/exchange/message.h"

namespace pelorin {

enum class ValidationStatus : std::int8_t { kNone = -1, kFailed = 0, kPassed = 1 };

// A failure outweighs any number of passes.
ValidationStatus operator&(ValidationStatus a, ValidationStatus b);

// What the conversions of one host command have told the user. It stands where an interactive host
// has its windows; the newest one is the current one.
class Journal {
 public:
  Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  virtual ~Journal();

  static Journal* Current();

  virtual void Add(const Message& message) { messages.push_back(message); }
  // Of a phase such as "reading": done of total, at the item that the comment names.
  virtual void ShowProgress(std::string_view /*phase*/, int /*done*/, int /*total*/,
                            std::string_view /*comment*/) {}

  // The gravest of the messages.
  Severity Worst() const;

  // The report of a command that failed or was interrupted: the error that cost the result, said
  // last, is also the report's last entry.
  VRNUnicodeString ReportOfFailure() const;

  std::vector<Message> messages;
  // Of every conversion that has ended, and the messages said between conversions.
  VRNUnicodeString report;
  VRNListValVRNUnicodeString boxes;  // the file named by each report box
  ValidationStatus validation = ValidationStatus::kNone;
  bool interactive = false;

 private:
  Journal* outer_;
};

// A message as the report gives it: "<E> " and the text for an error or a defect.
VRNUnicodeString ReportLine(const Message& message);

// Offers the report of a file's conversion to the user.
void CreateReportBox(const VRNUnicodeString& file_name);

}  // namespace pelorin
