/*
 * Words messages from catalogs and delivers them to the user. Catalog entries gather in one map,
 * keyed by catalog and key, and BuildMessage formats them with their parameters. The free
 * PutMessage is where the catalog, plain-text and exception paths meet: it settles the severity,
 * counts errors, swaps real paths for shown ones and passes the result to the report or the
 * journal. ErrorsAsDefects and ShownPath change file-level state that PutMessage reads, so their
 * lifetimes decide how a message comes out.
 */
#include "host/exchange/messages.h"

#include <fmt/args.h>

#include <filesystem>
#include <map>
#include <new>

#include "host/base/file_keeping.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/base/trace.h"
#include "host/exchange/journal.h"
#include "host/exchange/report.h"

namespace pelorin {
namespace {

using CatalogAndKey = std::pair<std::string_view, std::string_view>;

// A function-local static is built on first use, so a catalog constructed during static
// initialization can register here whatever the order of initialization.
std::map<CatalogAndKey, VRNMsgCatalog::Entry>& Entries() {
  static std::map<CatalogAndKey, VRNMsgCatalog::Entry> entries;
  return entries;
}

bool errors_as_defects = false;
int errors_said = 0;
// Used as a stack: the destructor of ShownPath pops the last pair, whichever object pushed it, so
// these objects must end in the reverse order of their creation.
std::vector<std::pair<VRNUnicodeString, VRNUnicodeString>> shown_paths;  // real, shown

// A file written beside a target that passes over an existing file says which one it kept.
const bool kKeptFilesAreSaid = [] {
  FileKeeping::OfRun().on_kept = [](std::string_view kept, std::string_view instead,
                                    FileKeeping::Passed why, bool reused) {
    using enum FileKeeping::Passed;
    const std::string_view key = why == kRead          ? "VRNStepMsg.Exp.KeptReadFile"
                                 : why == kNotReferred ? "VRNStepMsg.Exp.KeptOtherFile"
                                 : why == kNoTarget    ? "VRNStepMsg.Exp.KeptUnreferredFile"
                                 : why == kShadowing   ? "VRNStepMsg.Exp.KeptShadowingFile"
                                                       : "VRNStepMsg.Exp.NameOfReport";
    // The key keeps its "VRNStepMsg." prefix although the catalog is passed separately, because
    // lookup compares the whole key. A reused file kept for kRead is looked up as
    // "VRNStepMsg.Exp.KeptReadFile.Reused".
    PutMsgPars({VRNUnicodeString(kept), VRNUnicodeString(instead)},
               reused ? Concat(key, ".Reused") : VRNUnicodeString(key));
  };
  // The value only gives the lambda something to initialize, so that the handler is installed
  // during static initialization.
  return true;
}();

const bool kLostOwnersAreSaid = [] {
  OutputFile::OnOwnerNotKept(
      [](std::string_view path, std::string_view reason, OutputFile::NotKept lost) {
        using enum OutputFile::NotKept;
        PutMsgPars({VRNUnicodeString(path), VRNUnicodeString(reason)},
                   lost == kOwner   ? "VRNStepMsg.OwnerNotKept"
                   : lost == kGroup ? "VRNStepMsg.GroupNotKept"
                                    : "VRNStepMsg.OwnerAndGroupNotKept");
      });
  return true;
}();

}  // namespace

VRNMsgCatalog::VRNMsgCatalog(std::string_view catalog, std::initializer_list<Entry> entries) {
  // emplace leaves an existing entry alone, so the first text registered for a catalog and key
  // wins. Entries hold views: the strings behind them must outlive the map.
  for (const Entry& entry : entries) Entries().emplace(CatalogAndKey(catalog, entry.key), entry);
}

Message VRNMsgCatalog::BuildMessage(std::string_view key,
                                    const VRNListValVRNUnicodeString& parameters,
                                    std::string_view catalog) {
  const auto found = Entries().find({catalog, key});
  if (found == Entries().end()) throw VRNError(Concat(catalog, " has no text for ", key, '.'));
  // The number of parameters is known only at run time, hence the dynamic store. A text that names
  // "{1}" when one parameter is given makes vformat throw; surplus parameters are ignored.
  fmt::dynamic_format_arg_store<fmt::format_context> arguments;
  for (const VRNUnicodeString& parameter : parameters) arguments.push_back(parameter);
  const Entry& entry = found->second;
  return {entry.severity, fmt::vformat(entry.text, arguments), VRNString(key), parameters};
}

HRESULT VRNExchangeErr::PutMessage(const Message& message) {
  // The qualification is needed: unqualified, the name would find this member and call it without
  // end.
  pelorin::PutMessage(message);
  return S_OK;
}

int VRNExchangeErr::GetCurLevel() {
  return StepTrace().IsOn(kInformationLevel) ? kInformationLevel : 0;
}

VRNExchangeErr* GetExchangeErr() {
  static const Var<VRNExchangeErr> kErrorObject = New<VRNExchangeErr>();
  return StaticReport() ? kErrorObject.get() : nullptr;
}

void PutMessage(Message message) {
  // Demotion comes before the count, so an error said under ErrorsAsDefects doesn't raise
  // ErrorsSaid().
  if (message.severity == Severity::kError && errors_as_defects) {
    message.severity = Severity::kDefect;
  }
  if (message.severity == Severity::kError) ++errors_said;
  message.text = ShownText(std::move(message.text));
  VRNReport* const report = StaticReport();
  if (report && message.file.empty()) message.file = report->File();
  Journal* const journal = Journal::Current();
  // Between conversions, a message goes to the report of the command.
  if (report) {
    report->PutMessage(message);
  } else if (journal) {
    journal->report += ReportLine(message) + '\n';
  }
  if (journal) journal->Add(message);
}

void PutMsg(std::string_view key, std::string_view catalog) { PutMsgPars({}, key, catalog); }

VRNUnicodeString FilePrefix(std::string_view path) {
  return path.empty() ? VRNUnicodeString() : VRNSplitPath(path).FileName() + ": ";
}

void PutMsgPars(const VRNListValVRNUnicodeString& parameters, std::string_view key,
                std::string_view catalog) {
  PutMessage(VRNMsgCatalog::BuildMessage(key, parameters, catalog));
}

void CreateReportBoxErr(const VRNUnicodeString& file_name, std::string_view key,
                        std::string_view catalog) {
  PutMsgPars({file_name}, key, catalog);
}

void PutUnicodeMessage(VRNUnicodeString text, Severity severity) {
  PutMessage({severity, std::move(text)});
}

// Interruptions are sorted out first, or they would be reported as errors. Running out of memory
// gets a fixed sentence, since what() of bad_alloc tells a user nothing useful.
void PutError(const std::exception& error) {
  if (dynamic_cast<const VRNInterrupted*>(&error)) return;
  const bool out_of_memory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
  PutMessage({Severity::kError, out_of_memory ? "There is not enough memory." : error.what()});
}

// The count never goes back, so compare a value taken before the work with one taken after it.
int ErrorsSaid() { return errors_said; }

ShownPath::ShownPath(VRNUnicodeString real, VRNUnicodeString shown) {
  shown_paths.emplace_back(std::move(real), std::move(shown));
}

ShownPath::~ShownPath() { shown_paths.pop_back(); }

VRNUnicodeString ReferencedPath(std::string_view directory, std::string_view reference) {
  if (reference.starts_with('/')) return VRNUnicodeString(reference);
  // Nothing is put between the two, so the directory must end with its separator.
  VRNUnicodeString path = Concat(directory, reference);
  for (const auto& [real, shown] : shown_paths) {
    if (!path.starts_with(real)) continue;
    // With real "/tmp/u/", shown "/home/x/a.zip" and path "/tmp/u/sub/../../b.stp", the rest
    // normalizes to "../b.stp" and the result is "/home/x/b.stp". Real must end with a separator
    // too: a rest that began with '/' would be absolute, and normalizing would drop its leading
    // "..".
    const std::filesystem::path inside =
        std::filesystem::path(path.substr(real.size())).lexically_normal();
    // A path that stays inside keeps its real form, since the file lies there and not under the
    // shown path.
    if (inside.empty() || *inside.begin() != "..") return path;
    return VRNUnicodeString((std::filesystem::path(shown) / inside).lexically_normal().string());
  }
  return path;
}

VRNUnicodeString ShownText(VRNUnicodeString text) {
  for (const auto& [real, shown] : shown_paths) text = ReplaceAll(text, real, shown);
  return text;
}

// The previous value is kept so that scopes can nest: when an inner one ends, the outer one still
// demotes errors.
ErrorsAsDefects::ErrorsAsDefects() : outer_(std::exchange(errors_as_defects, true)) {}

ErrorsAsDefects::~ErrorsAsDefects() { errors_as_defects = outer_; }

}  // namespace pelorin
