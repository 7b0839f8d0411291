#include "cli/own_files.h"

#include <algorithm>
#include <optional>

#include "host/base/file_keeping.h"
#include "host/base/files.h"
#include "host/document/file_references.h"
#include "host/exchange/messages.h"

namespace pelorin::cli {
namespace {

bool IsSameFile(std::string_view one, std::string_view other) {
  return !one.empty() && !other.empty() && CanonicalPath(one) == CanonicalPath(other);
}

// The files that the request reads by name: the input, the files to insert or convert, and the
// settings file.
std::vector<std::string> NamedInputs(const Request& request) {
  std::vector<std::string> inputs = request.files;
  if (!request.input.empty()) inputs.insert(inputs.begin(), request.input);
  if (!request.settings.empty()) inputs.push_back(request.settings);
  return inputs;
}

// The input that refers to the file, if one does.
class References {
 public:
  explicit References(const std::vector<std::string>& inputs) : inputs_(inputs) {}

  std::optional<std::string> ReferrerOf(std::string_view path) {
    if (!IsAReadableFile(path)) return std::nullopt;
    if (referred_.empty()) {
      for (const std::string& input : inputs_) referred_.push_back(FilesReferredToBy(input));
    }
    const VRNUnicodeString file = CanonicalPath(path);
    for (size_t i = 0; i < inputs_.size(); ++i) {
      if (std::ranges::find(referred_[i], file) != referred_[i].end()) return inputs_[i];
    }
    return std::nullopt;
  }

 private:
  const std::vector<std::string>& inputs_;
  std::vector<std::vector<VRNUnicodeString>> referred_;
};

bool IsTargetOwn(const Request& request, const std::vector<std::string>& inputs,
                 References& references) {
  const std::string& target = request.output;
  if (request.command == Command::kBatch || target.empty() || IsSameFile(target, request.input)) {
    return true;
  }
  if (std::ranges::any_of(inputs, [&](const auto& input) { return IsSameFile(input, target); })) {
    PutMsgPars({target}, "VRNStepMsg.TargetIsRead");
    return false;
  }
  if (const auto referrer = references.ReferrerOf(target)) {
    PutMsgPars({*referrer, target}, "VRNStepMsg.TargetIsReferred");
    return false;
  }
  return true;
}

bool IsReportOwn(const Request& request, const std::vector<std::string>& inputs,
                 References& references) {
  const std::string& report = request.report;
  if (report.empty()) return true;
  if (std::ranges::any_of(inputs, [&](const auto& input) { return IsSameFile(input, report); })) {
    PutMsgPars({report}, "VRNStepMsg.ReportOverInput");
    return false;
  }
  if (request.command != Command::kBatch && IsSameFile(report, request.output)) {
    PutMsgPars({report}, "VRNStepMsg.ReportOverTarget");
    return false;
  }
  if (const auto referrer = references.ReferrerOf(report)) {
    PutMsgPars({*referrer, report}, "VRNStepMsg.ReportOverReference");
    return false;
  }
  return true;
}

}  // namespace

bool WritesOnlyItsOwnFiles(const Request& request) {
  FileKeeping& keeping = FileKeeping::OfRun();
  if (!request.input.empty()) keeping.NoteInput(request.input);
  for (const std::string& file : request.files) keeping.NoteRead(file);
  keeping.NoteRead(request.settings);
  keeping.NoteReserved(request.report);
  // Known from the start, so that an in-place target may be tried for writing at once.
  if (request.command != Command::kBatch && !request.output.empty()) {
    keeping.NoteTarget(request.output, {});
  }

  const std::vector<std::string> inputs = NamedInputs(request);
  References references(inputs);
  return IsTargetOwn(request, inputs, references) && IsReportOwn(request, inputs, references);
}

}  // namespace pelorin::cli
