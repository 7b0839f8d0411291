// The translation report of one conversion.
#pragma once

#include <cstdint>
#include <map>

#include "host/exchange/journal.h"

namespace pelorin {

enum class Direction : std::uint8_t {
  kExport = 1,
  kImport = 2,
  kMeshExport = 3,  // to the host's graphic format
};

// What PutReportAsm counts, and how each fared.
enum class AsmItem : std::uint8_t {
  kProduct = 1,
  kComponent = 2,
  kProductOccurrence = 3,
  kComponentOccurrence = 4,
  kFile = 5,
};
enum class AsmStatus : std::uint8_t { kGood = 0, kFailed = 1, kAltered = 2 };

// How an element that PutReport counts fared.
enum class ElementStatus : std::uint8_t {
  kDefective = 0,
  kTransferred = 1,
  kEmpty = 3,
  kEmptyAnnotation = 6,  // its presentation has no geometry
  kNotTransferred = 7,
};

enum class FileEvent : std::uint8_t { kStart = 1, kEnd = 2 };

// The newest report is the current one. When it ends, its text goes to the journal.
class VRNReport {
 public:
  VRNReport(Direction direction, std::string_view input_path);
  VRNReport(const VRNReport&) = delete;
  VRNReport& operator=(const VRNReport&) = delete;
  ~VRNReport();

  // The user's file that is read or written: the messages of the conversion are about it.
  const VRNUnicodeString& File() const { return file_; }

  // One line, or several.
  void PutCharMsg(std::string_view text);
  void PutMessage(const Message& message);

  // Marks where a file begins and ends.
  void PutReportMsg(FileEvent event, std::string_view file_name);
  // Names one element that had a problem.
  void PutReportMsg(ElementStatus status, std::string_view problem, std::string_view element);

  // Counters, listed at the end of the report. A negative count takes back.
  void PutReportAsm(AsmItem item, AsmStatus status, int count = 1);
  void PutReport(std::string_view element, ElementStatus status, int count = 1);

  // The outcome of one check of a kind of validation properties ("GVP", "TVP"...). It decides the
  // journal's validation status.
  void UpdatePropertiesStatus(std::string_view kind, bool passed);
  // Keeps, for the summing up, the subject whose value of that quantity deviates most.
  void SetLastMaxError(std::string_view quantity, std::string_view subject, double percent);
  // Sums up the checks so far.
  void PutMsgPropertiesStatus();

 private:
  struct Checks {
    int passed = 0;
    int failed = 0;
  };

  struct MaxError {
    VRNUnicodeString subject;
    double percent = 0;
  };

  void PutCounters();

  VRNReport* outer_;
  VRNUnicodeString file_;
  VRNUnicodeString text_;
  std::map<std::pair<AsmItem, AsmStatus>, long long> structure_;
  std::map<std::pair<VRNUnicodeString, ElementStatus>, long long> elements_;
  std::map<VRNUnicodeString, Checks> checks_;
  std::map<VRNUnicodeString, MaxError> max_errors_;
  bool checks_summed_up_ = true;
};

// Null outside a conversion.
VRNReport* StaticReport();

// The current report's operations of the same names; without a report they do nothing.
void PutCharMsg(std::string_view text);
void PutReportAsm(AsmItem item, AsmStatus status, int count = 1);
void PutReport(std::string_view element, ElementStatus status, int count = 1);

}  // namespace pelorin
