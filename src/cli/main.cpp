// pelorin: parses the arguments, loads the STEP module and runs one command of the host.
#include <fcntl.h>
#include <fmt/format.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/arguments.h"
#include "cli/own_files.h"
#include "cli/settings.h"
#include "cli/signals.h"
#include "cli/summary.h"
#include "cli/terminal.h"
#include "host/base/file_keeping.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/base/registry.h"
#include "host/exchange/progress.h"
#include "host/exchange/validation_settings.h"
#include "host/step/commands.h"

namespace pelorin::cli {
namespace {

constexpr const char* kNotPrinted = "Cannot write to standard output.";

// Whether the text went to standard output whole.
bool Printed(std::string_view text, Terminal& terminal) {
  terminal.ClearProgress();
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

// A reader that has closed standard output has taken what it wanted: the command, whose work is
// done, ends quietly by SIGPIPE once it has cleaned up and written its report.
void Print(std::string_view text, Terminal& terminal) {
  if (Printed(text, terminal)) return;
  if (!ReaderHasLeft(errno)) throw VRNError(kNotPrinted);
  EndByPipeSignal();
}

bool Open(const Request& request, Terminal& terminal) {
  const VRNDocument_var document = OpenFile(request.input);
  if (!document) return false;
  Summary summary{*document, CountContent(*document), std::nullopt, terminal.validation};
  if (TheValidationSettings().IsOn()) summary.mass = MeasureContent(*document);
  Print(request.json ? AsJson(summary) : AsText(summary), terminal);
  return true;
}

bool Insert(const Request& request) {
  if (!IsWritableTarget(request.output)) return false;
  const VRNDocument_var assembly = OpenFile(request.input);
  if (!assembly) return false;
  if (assembly->GetType() != kProductType) {
    throw VRNError(request.input + " is a part; only an assembly takes components.");
  }
  // Files that are all components already append nothing, and fail nothing either.
  const int errors_before = ErrorsSaid();
  return (InsertFiles(*assembly, request.files) > 0 || ErrorsSaid() == errors_before) &&
         Succeeded(SaveDocument(*assembly, request.output, request.input));
}

// Each file in turn; the run ends with how many were converted, and which were not. An interrupted
// batch says so too, with the files that it did not reach among those not converted, before it says
// that it was interrupted. A document that is converted but cannot be listed on standard output
// fails the run, said once, and the batch goes on with the next files; a reader that has closed
// standard output wants no more names, and the documents, the batch's work, are made all the same.
bool Batch(const Request& request, Terminal& terminal) {
  const std::vector<std::string> folders = BatchFolders(request);
  std::vector<std::string> not_converted;
  size_t reached = 0;
  bool interrupted = false;
  bool listing = true;  // until standard output fails
  bool listed = true;   // or its reader left
  try {
    for (; reached < request.files.size() && !interrupted; ++reached) {
      const std::string& file = request.files[reached];
      const int errors_before = ErrorsSaid();
      const auto document = BatchConvertFile(file, folders[reached]);
      interrupted = VRNDisplayAdvController::IsInterrupted();
      if (document) {
        if (listing && !Printed(*document + '\n', terminal)) {
          listing = false;
          listed = ReaderHasLeft(errno);
          if (!listed) PutUnicodeMessage(kNotPrinted, Severity::kError);
        }
      } else {
        // An error that explains the failure names the file already.
        if (ErrorsSaid() == errors_before && !interrupted) {
          PutUnicodeMessage(file + " was not converted.", Severity::kError);
        }
        not_converted.push_back(file);
      }
      if (request.report.empty()) terminal.report.clear();
    }
  } catch (const VRNInterrupted&) {
    interrupted = true;
    // The file that was being converted.
    not_converted.push_back(request.files[reached++]);
  }
  not_converted.insert(not_converted.end(), request.files.begin() + static_cast<long>(reached),
                       request.files.end());
  const std::string converted = std::to_string(request.files.size() - not_converted.size());
  const std::string all = std::to_string(request.files.size());
  if (not_converted.empty()) {
    PutMsgPars({converted, all}, "VRNStepMsg.BatchDone");
  } else {
    PutMsgPars({converted, all, fmt::format("{}", fmt::join(not_converted, ", "))},
               "VRNStepMsg.BatchNotDone");
  }
  // Once every file is converted, a signal changes nothing.
  return not_converted.empty() && listed;
}

bool RunCommand(const Request& request, Terminal& terminal) {
  SayMissingFolders();
  LoadModule("libpelorin_step.so");
  switch (request.command) {
    case Command::kOpen:
      return Open(request, terminal);
    case Command::kConvert:
      return Succeeded(ConvertFile(request.input, request.output));
    case Command::kInsert:
      return Insert(request);
    case Command::kBatch:
      return Batch(request, terminal);
  }
  return false;
}

// Whether the command did its work. Why not is said last, and once.
bool Completed(const Request& request, Terminal& terminal) {
  try {
    if (RunCommand(request, terminal)) return true;
    if (VRNDisplayAdvController::IsInterrupted()) {
      PutMsg("VRNStepMsg.Interrupted");
    } else if (terminal.Worst() < Severity::kError) {
      PutMsgPars({request.input}, "VRNStepMsg.Failed");
    }
  } catch (const VRNInterrupted&) {
    PutMsg("VRNStepMsg.Interrupted");
  } catch (const std::exception& error) {
    PutError(error);
  }
  return false;
}

// Whether the report took its place. Its loss is said, but costs nothing else: the targets may be
// in their places already. A batch's report ends with its tally, which it says after every failure.
// A stream whose reader has left took as much of the report as it wanted.
bool Written(OutputFile& report, const Request& request, const Terminal& terminal, bool completed) {
  const auto say_lost = [&](const std::exception& error) {
    if (!completed) {
      PutError(error);
    } else if (request.command == Command::kOpen) {
      PutMsgPars({error.what()}, "VRNStepMsg.ReadReportNotWritten");
    } else {
      PutMsgPars({error.what()}, "VRNStepMsg.ReportNotWritten");
    }
  };
  try {
    const bool whole = completed || request.command == Command::kBatch;
    report.Write(whole ? terminal.report : terminal.ReportOfFailure());
    report.Commit();
    return true;
  } catch (const VRNReaderLeft& error) {
    if (ReaderHasLeft(EPIPE)) return true;
    say_lost(error);
  } catch (const std::exception& error) {
    say_lost(error);
  }
  return false;
}

// A standard stream that the caller closed would lend its number to the first file that the run
// opens, and the messages or the summary would go into that file. Each such stream takes /dev/null
// instead, opened the wrong way round, so that reading or writing it fails as on a closed one.
// False when /dev/null cannot be opened.
bool FillClosedStandardStreams() {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number, since those below it are open.
    const int null = open("/dev/null", (stream == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (null != stream) return false;
  }
  return true;
}

ExitCode Run(const Request& request) {
  Terminal terminal;
  const FileKeeping::Run run;
  // Opened first, so that a report folder that cannot be written costs no work.
  std::optional<OutputFile> report;
  const auto open_report = [&] {
    if (!request.report.empty()) report.emplace(request.report, OutputFile::Streams::kWrittenInto);
  };
  try {
    // Said as wrong usage all the same, but a run that was asked to stop meanwhile dies by the
    // signal, as every interrupted one does.
    if (!WritesOnlyItsOwnFiles(request, open_report)) {
      return VRNDisplayAdvController::IsInterrupted() ? ExitCode::kFailed : ExitCode::kWrongUsage;
    }
  } catch (const VRNInterrupted&) {
    // Before the report's path was known to be none of the files that the run reads.
    if (!report && !request.report.empty()) {
      PutUnicodeMessage(Concat("The report was not written to ", request.report,
                               ", which is left as it was: the run was interrupted before it could "
                               "make sure that the file is none that it reads."),
                        Severity::kWarning);
    }
    PutMsg("VRNStepMsg.Interrupted");
    if (report) Written(*report, request, terminal, false);
    return ExitCode::kFailed;
  } catch (const std::exception& error) {
    PutError(error);
    return ExitCode::kFailed;
  }
  const bool completed = Completed(request, terminal);
  const bool reported = !report || Written(*report, request, terminal, completed);
  if (!completed) return ExitCode::kFailed;
  return reported && terminal.Worst() < Severity::kDefect ? ExitCode::kDone
                                                          : ExitCode::kDoneWithDefects;
}

}  // namespace
}  // namespace pelorin::cli

int main(int argc, char** argv) {
  using namespace pelorin::cli;
  // Freed small blocks are merged with their neighbours as they are freed, not all at once by the
  // next large request: after a large model has been freed, that would cost a second, as when the
  // report of an interrupted command is made.
  mallopt(M_MXFAST, 0);
  if (!FillClosedStandardStreams()) return static_cast<int>(ExitCode::kFailed);
  WatchSignals();
  try {
    const std::variant<Request, ExitCode> parsed = ParseArguments(argc, argv);
    const Request* const request = std::get_if<Request>(&parsed);
    return Ended(request ? Run(*request) : std::get<ExitCode>(parsed));
  } catch (const std::exception& error) {
    // Only running out of memory while the arguments are read can end here.
    std::fprintf(stderr, "pelorin: error: %s\n", error.what());
  }
  return Ended(ExitCode::kFailed);
}
