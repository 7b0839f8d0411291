#include "cli/own_files.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "host/base/file_keeping.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/document/document.h"
#include "host/document/file_references.h"
#include "host/exchange/messages.h"
#include "host/step/options.h"

namespace pelorin::cli {
namespace {

// Of the second in which an interrupted command stops.
constexpr std::chrono::milliseconds kReportCheckGrace(500);

bool IsSamePath(std::string_view one, std::string_view other) {
  return !one.empty() && !other.empty() && CanonicalPath(one) == CanonicalPath(other);
}

// Of what is there, whatever links lead to it.
std::optional<FileIdentity> IdentityOfFile(std::string_view path) {
  return IdentityOf(CanonicalPath(path));
}

// How the messages name a file that the user named by another path than the run's own: a link
// to it is another path too.
std::string AsNamed(const std::string& path, std::string_view known_as) {
  if (EntryPath(path) == EntryPath(known_as)) return path;
  return Concat(path, " (which is ", known_as, " by another path)");
}

// The files that the request reads by name: the input, the files to insert or convert, and the
// settings file.
std::vector<std::string> NamedInputs(const Request& request) {
  std::vector<std::string> inputs = request.files;
  if (!request.input.empty()) inputs.insert(inputs.begin(), request.input);
  if (!request.settings.empty()) inputs.push_back(request.settings);
  return inputs;
}

// The files that the request reads by name, and those that they refer to, looked into only
// when asked about a file that exists.
class ReadFiles {
 public:
  explicit ReadFiles(std::vector<std::string> inputs) : inputs_(std::move(inputs)) {}

  // The input that the path names, by whichever path; nothing when it names none.
  std::optional<std::string> One(std::string_view path) const {
    const auto found =
        std::ranges::find_if(inputs_, [&](const auto& input) { return IsSameFile(input, path); });
    if (found == inputs_.end()) return std::nullopt;
    return *found;
  }

  // The input that reads the file, and the file that refers to it: the input itself or one that
  // the input reads through; nothing when none does. A new plain file would be read in place of
  // the compressed file of its name.
  struct Referrer {
    std::string input;
    std::string file;
    std::string referred;  // the path by which the referring file names it
  };
  std::optional<Referrer> ReferrerOf(std::string_view path) {
    VRNUnicodeString there(path);
    if (!IsAReadableFile(there)) {
      there = CompressionTwinOf(path);
      if (there.size() <= path.size() || !IsAReadableFile(there)) return std::nullopt;
    }
    if (referred_.empty()) {
      for (const std::string& input : inputs_) {
        const auto& files = referred_.emplace_back(
            ReferredFilesOf(input, VRNStepOptions::InForce().reading.unpack_limit));
        for (const ReferredFile& file : files) FileKeeping::OfRun().NoteRead(file.file);
      }
    }
    const std::optional<FileIdentity> file = IdentityOfFile(there);
    for (size_t i = 0; i < referred_.size(); ++i) {
      const auto found = std::ranges::find_if(referred_[i], [&](const ReferredFile& referred) {
        return IsSamePath(referred.file, there) || (file && IdentityOfFile(referred.file) == file);
      });
      if (found == referred_[i].end()) continue;
      // The twin that a new plain file would shadow is named as the plain file, as the user did;
      // by a name in another case, the twin is named as it is.
      const VRNUnicodeString plain = CompressionTwinOf(found->file);
      const bool as_plain = there != path && EntryPath(plain) == EntryPath(path);
      const std::string referred = AsSeenFromHere(as_plain ? plain : found->file);
      if (found->by == EntryPath(inputs_[i])) return Referrer{inputs_[i], inputs_[i], referred};
      return Referrer{inputs_[i], AsSeenFromHere(found->by), referred};
    }
    return std::nullopt;
  }

 private:
  // A path below the working folder as one from there, as the user would give it.
  static std::string AsSeenFromHere(const std::string& path) {
    std::error_code error;
    const std::filesystem::path relative =
        std::filesystem::path(path).lexically_relative(std::filesystem::current_path(error));
    if (error || relative.empty() || *relative.begin() == "..") return path;
    return relative.string();
  }

  std::vector<std::string> inputs_;
  std::vector<std::vector<ReferredFile>> referred_;
};

// The messages that refuse a file to write: one that the run reads, one that an input refers to,
// one that a file that an input reads refers to.
struct Refusals {
  std::string_view over_read;
  std::string_view over_referred;
  std::string_view over_referred_through;
};

// Which of the files that the run reads a path to write is compared with.
enum class Compared : std::uint8_t {
  kWithAll,
  kWithNamedInputs,  // for a file that no reader takes, which no input can refer to as one to read
};

// False, and the user told, when writing the file would replace one that the run reads.
bool SparesReadFiles(const std::string& path, ReadFiles& read, Refusals say,
                     Compared compared = Compared::kWithAll) {
  if (const std::optional<std::string> input = read.One(path)) {
    PutMsgPars({AsNamed(path, *input)}, say.over_read);
    return false;
  }
  if (compared == Compared::kWithNamedInputs) return true;
  if (const auto referrer = read.ReferrerOf(path)) {
    const std::string named = AsNamed(path, referrer->referred);
    if (referrer->file == referrer->input) {
      PutMsgPars({referrer->input, named}, say.over_referred);
    } else {
      PutMsgPars({referrer->input, named, referrer->file}, say.over_referred_through);
    }
    return false;
  }
  return true;
}

bool IsTargetOwn(const Request& request, ReadFiles& read) {
  const std::string& target = request.output;
  if (request.command == Command::kBatch || target.empty()) return true;
  // A target is one or more files, which take their places whole.
  if (IsAStream(target)) {
    PutMsgPars({target}, NamesAClosedDescriptor(target) ? "VRNStepMsg.TargetIsClosedDescriptor"
                                                        : "VRNStepMsg.TargetIsStream");
    return false;
  }
  // The input named as the target is converted in place. By another path, its part files would
  // be sought beside another folder, a hard link would be parted from the input, or a link to it
  // would be replaced by the new file while the input stayed as it was.
  if (!request.input.empty() && EntryPath(target) == EntryPath(request.input)) return true;
  if (IsSameFile(target, request.input)) {
    PutMsgPars({target, request.input}, "VRNStepMsg.TargetIsInputByAnotherPath");
    return false;
  }
  return SparesReadFiles(target, read,
                         {"VRNStepMsg.TargetIsRead", "VRNStepMsg.TargetIsReferred",
                          "VRNStepMsg.TargetIsReferredThrough"});
}

// The target that the path names, if it names one that the command writes. Of a batch, a file's
// native document is a product or a part, which is known only once the file has been read.
std::optional<std::string> TargetAt(const Request& request, std::string_view path) {
  if (request.command != Command::kBatch) {
    if (IsSameFile(path, request.output)) return request.output;
    return std::nullopt;
  }
  const std::vector<std::string> folders = BatchFolders(request);
  for (size_t i = 0; i < folders.size(); ++i) {
    const VRNUnicodeString target = VRNMakePath(folders[i], VRNSplitPath(request.files[i]).name);
    for (const std::string_view type : {kProductType, kPartType}) {
      std::string written = WithExtension(target, type);
      if (IsSameFile(path, written)) return written;
    }
  }
  return std::nullopt;
}

// Whether the file there begins as a report does: with the line that names the system and what it
// converted, or, of a run that ended before it converted anything, with a message. No file that a
// run reads begins so: not a Part 21 file, an XML one, a compressed or zipped one, nor a native
// document.
bool IsAnEarlierReport(std::string_view path) {
  if (!IsAReadableFile(path)) return false;
  std::string start(80, '\0');
  try {
    InputFile file(path);
    start.resize(file.Read(start));
  } catch (const VRNError&) {
    return false;
  }
  const std::string_view text(start);
  if (text.starts_with("<E> ") || text.starts_with("<W> ") || text.starts_with("<I> ")) {
    return true;
  }
  constexpr std::string_view kSystem = "Pelorin ";
  if (!text.starts_with(kSystem)) return false;
  const std::string_view version = text.substr(kSystem.size());
  const size_t end = version.find_first_of(": \n");
  return end > 0 && end != std::string_view::npos && version.substr(end).starts_with(": ");
}

bool IsReportOwn(const Request& request, ReadFiles& read) {
  const std::string& report = request.report;
  if (report.empty()) return true;
  if (const std::optional<std::string> target = TargetAt(request, report)) {
    PutMsgPars({AsNamed(report, *target)}, "VRNStepMsg.ReportOverTarget");
    return false;
  }
  // An earlier report is replaced at once, without a look into the input's references that an
  // interruption could cut short.
  return SparesReadFiles(
      report, read,
      {"VRNStepMsg.ReportOverInput", "VRNStepMsg.ReportOverReference",
       "VRNStepMsg.ReportOverReferenceThrough"},
      IsAnEarlierReport(report) ? Compared::kWithNamedInputs : Compared::kWithAll);
}

}  // namespace

std::vector<std::string> BatchFolders(const Request& request) {
  DistinctFileNames names;
  std::vector<std::string> folders;
  for (const std::string& file : request.files) {
    const std::string name = SafeFileName(VRNSplitPath(file).name);
    const std::string distinct = names.Take(name, "");
    folders.push_back(VRNMakePath(request.output, distinct == name ? "" : distinct));
  }
  return folders;
}

bool WritesOnlyItsOwnFiles(const Request& request, const std::function<void()>& report_cleared) {
  FileKeeping& keeping = FileKeeping::OfRun();
  if (!request.input.empty()) keeping.NoteInput(request.input);
  for (const std::string& file : request.files) keeping.NoteRead(file);
  keeping.NoteRead(request.settings);
  keeping.NoteReserved(request.report);
  // Known from the start, so that an in-place target may be tried for writing at once.
  if (request.command != Command::kBatch && !request.output.empty()) {
    keeping.NoteTarget(request.output, {});
  }

  ReadFiles read(NamedInputs(request));
  bool report_own = false;
  {
    // A run interrupted now still replaces an earlier report with its own, once it knows that the
    // file is none that it reads; looking into a large input may take a while.
    const InterruptionGrace grace(kReportCheckGrace);
    report_own = IsReportOwn(request, read);
  }
  if (!report_own) return false;
  report_cleared();
  return IsTargetOwn(request, read);
}

}  // namespace pelorin::cli
