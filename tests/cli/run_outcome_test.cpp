// What a command tells of its outcome: on standard error, in its report and by its exit code.
#include <gmock/gmock.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::Contains;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

const std::string kStand = SourceFile("examples/flywheel_stand.stp");

// The command, with every file that it writes at most `blocks` blocks of 512 bytes long.
ProgramResult RunWithFileSizeLimit(int blocks, const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"sh", "-c", Concat("ulimit -f ", blocks, "; exec \"$@\""),
                                      "sh", PelorinProgram()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(command);
}

std::string LastLine(const std::string& text) {
  std::string last;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) last = line;
  }
  return last;
}

// How often the text holds the piece.
size_t Occurrences(std::string_view text, std::string_view piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

TEST(TargetCheck, AFolderThatCannotTakeTheTargetFailsBeforeTheInputIsRead) {
  const Scratch folder;
  folder.Write("plain", "a file where a folder is expected");
  for (const char* target : {"missing/x.stp", "missing/x.stpZ", "missing/x.stpx",
                             "missing/x.VRNProduct", "missing/x.wvr", "plain/x.stp"}) {
    SCOPED_TRACE(target);
    const ProgramResult result = RunPelorin(
        {"convert", kStand, folder / target, "--validate", "--report", folder / "report.txt"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.err, HasSubstr("Cannot write " + folder / target));
    const std::string report = ReadWholeFile(folder / "report.txt");
    EXPECT_THAT(report, Not(HasSubstr("import of"))) << "the input was read";
    EXPECT_THAT(LastLine(report), StartsWith("<E> Cannot write " + folder / target));
  }
}

TEST(TargetCheck, InsertFailsBeforeTheAssemblyIsRead) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const ProgramResult result =
      RunPelorin({"insert", Corpus("bracket_assembly_ap214.stp"), kStand, "--output",
                  folder / "missing/x.stp", "--report", folder / "report.txt"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, HasSubstr("Cannot write " + folder / "missing/x.stp"));
  EXPECT_THAT(ReadWholeFile(folder / "report.txt"), Not(HasSubstr("import of")));
}

// A read-only file system stops the writing even of a program that runs as root.
TEST(TargetCheck, ABatchFailsBeforeEachFileIsReadWhenItsFolderCannotBeWritten) {
  const Scratch folder;
  VRNCreateDirectory(folder / "ro/sub");
  const std::string mount =
      Concat("mount -t tmpfs -o ro none '", folder / "ro", "' && exec \"$@\"");
  for (const char* output : {"ro", "ro/sub"}) {
    SCOPED_TRACE(output);
    const ProgramResult result = RunProgram(
        {"unshare", "-rm", "sh", "-c", mount, "sh", PelorinProgram(), "batch", kStand, kStand,
         "--output", folder / output, "--validate", "--report", folder / "report.txt"});
    if (result.err.find("unshare") != std::string::npos || result.err.find("mount") == 0) {
      GTEST_SKIP() << "no file system can be mounted here: " << result.err;
    }
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.err, HasSubstr(folder / output));
    EXPECT_THAT(ReadWholeFile(folder / "report.txt"), Not(HasSubstr("import of")))
        << "an input was read";
  }
}

TEST(FailedRunReport, EndsWithTheErrorThatCostTheResult) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const std::string assembly = Corpus("bracket_assembly_ap214.stp");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string error;  // the start of the report's last line
  };
  const std::vector<Case> cases = {
      {"a full disk", {"convert", assembly, folder / "full.stp"}, "<E> Cannot write "},
      {"a part that takes no components",
       {"insert", Corpus("nut_ap203.stp"), kStand, "--output", folder / "nut.stp"},
       "<E> " + Corpus("nut_ap203.stp") + " is a part"},
  };
  for (const Case& failure : cases) {
    SCOPED_TRACE(failure.what);
    std::vector<std::string> arguments = failure.arguments;
    arguments.insert(arguments.end(), {"--report", folder / "report.txt"});
    const ProgramResult result = RunWithFileSizeLimit(64, arguments);
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_THAT(LastLine(ReadWholeFile(folder / "report.txt")), StartsWith(failure.error));
  }
}

// An input that cannot be read, or whose header cannot be, is said to be so once, with its cause,
// and not again as a header that names no supported schema.
TEST(FailedRunReport, AnInputThatCannotBeReadIsToldByItsCauseAlone) {
  const Scratch folder;
  const std::string header =
      "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
      "FILE_NAME('','',(''),(''),'','','');\nFILE_SCHEMA(('NO_SUCH_SCHEMA'));\nENDSEC;\n"
      "DATA;\nENDSEC;\nEND-ISO-10303-21;\n";
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"missing.stp", "", "No such file or directory"},
      {"text.stp", "a note, not a STEP file\n", "this is not a STEP file"},
      {"other.stp", header, "NO_SUCH_SCHEMA"},
  };
  for (const auto& [name, content, cause] : cases) {
    SCOPED_TRACE(name);
    if (!content.empty()) folder.Write(name, content);
    const ProgramResult result = RunPelorin(
        {"--report", folder / "report.txt", "convert", folder / name, folder / "out.stp"});
    EXPECT_EQ(result.exit_code, 1) << result.err;
    const std::string report = ReadWholeFile(folder / "report.txt");
    EXPECT_THAT(report, HasSubstr(cause));
    EXPECT_THAT(report, Not(HasSubstr("No header that names a supported schema")));
  }
}

// A user namespace lets the test mount a file system of its own, which it fills.
TEST(FailedRunReport, AReportThatCannotBeWrittenLeavesAFinishedConversionDone) {
  const Scratch folder;
  VRNCreateDirectory(folder / "full");
  const std::string mount = Concat("mount -t tmpfs -o size=16k none '", folder / "full",
                                   "' && head -c 16384 /dev/zero > '", folder / "full/fill",
                                   "' 2>/dev/null; exec \"$@\"");
  const ProgramResult result =
      RunProgram({"unshare", "-rm", "sh", "-c", mount, "sh", PelorinProgram(), "convert", kStand,
                  folder / "out.stp", "--report", folder / "full/report.txt"});
  if (result.err.find("unshare") != std::string::npos || result.err.find("mount") == 0) {
    GTEST_SKIP() << "no file system can be mounted here: " << result.err;
  }
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_THAT(result.err, HasSubstr("warning: Cannot write " + folder / "full/report.txt"));
  EXPECT_THAT(result.err, Not(HasSubstr("error:")));
  EXPECT_EQ(RunPelorin({"open", folder / "out.stp"}).exit_code, 0);
}

// The command, run with the standard streams that the redirections name closed.
ProgramResult RunWithClosedStreams(const std::string& closed,
                                   const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"sh", "-c", Concat("exec \"$@\" ", closed), "sh",
                                      PelorinProgram()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(command);
}

// No file that a run opens takes the number of a standard stream that the caller closed, so that
// neither messages nor results go into it; what is written to a closed stream still fails.
TEST(ClosedStandardStreams, StayClosed) {
  const Scratch folder;
  // A second result in the folder keeps the part files of the first, with a warning for each.
  ASSERT_EQ(RunPelorin({"convert", kStand, folder / "a.stp", "--assembly-mode", "2"}).exit_code, 0);
  const ProgramResult converted =
      RunWithClosedStreams("2>&-", {"convert", kStand, folder / "b.stp", "--assembly-mode", "2",
                                    "--report", folder / "converted.txt"});
  EXPECT_EQ(converted.exit_code, 0);
  const std::string report = ReadWholeFile(folder / "converted.txt");
  EXPECT_THAT(report, HasSubstr("<W> " + folder / "plate.stp is kept as it was"));
  EXPECT_THAT(report, Not(HasSubstr("pelorin:")));

  const ProgramResult opened =
      RunWithClosedStreams(">&-", {"open", kStand, "--report", folder / "opened.txt"});
  EXPECT_EQ(opened.exit_code, 1);
  EXPECT_THAT(opened.err, HasSubstr("error: Cannot write to standard output."));
  EXPECT_EQ(LastLine(ReadWholeFile(folder / "opened.txt")), "<E> Cannot write to standard output.");

  // A batch that cannot list its documents converts every file all the same, and ends with its
  // tally.
  const std::string second = folder.Write("second.stp", ReadWholeFile(kStand));
  const ProgramResult batch = RunWithClosedStreams(
      ">&-", {"batch", kStand, second, "--output", folder / "out", "--report", folder / "b.txt"});
  EXPECT_EQ(batch.exit_code, 1);
  EXPECT_EQ(Occurrences(batch.err, "Cannot write to standard output."), 1) << batch.err;
  EXPECT_EQ(LastLine(ReadWholeFile(folder / "b.txt")), "<I> 2 of 2 files were converted.");
  for (const char* name : {"flywheel_stand", "second"}) {
    EXPECT_EQ(RunPelorin({"open", folder / Concat("out/", name, ".VRNProduct")}).exit_code, 0)
        << name;
  }
}

// The command, its standard output (or another stream of its) a pipe whose reader has gone, as
// `pelorin ... | head -1` has once head has its line; SIGPIPE as the caller left it, or ignored.
ProgramResult RunIntoAClosedPipe(bool pipe_signal_ignored,
                                 const std::vector<std::string>& arguments, int stream = 1) {
  constexpr char kIntoClosedPipe[] = R"py(
import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_IGN if sys.argv[1] == "ignored" else signal.SIG_DFL)
reader, writer = os.pipe()
os.close(reader)
os.dup2(writer, int(sys.argv[2]))
os.execv(sys.argv[3], sys.argv[3:])
)py";
  std::vector<std::string> command = {"python3",
                                      "-c",
                                      kIntoClosedPipe,
                                      pipe_signal_ignored ? "ignored" : "default",
                                      std::to_string(stream),
                                      PelorinProgram()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(command);
}

// A reader that has closed the pipe has taken what it wanted. A command whose result is what it
// prints then ends quietly by SIGPIPE, as any program in a pipeline does, once it has written its
// report; a batch, whose work is its documents, makes them all and exits with its usual code.
// Help and the version end by SIGPIPE too. Where the caller had SIGPIPE ignored, the failed write
// is an error, as it is for other programs.
TEST(ClosedStandardStreams, AReaderThatClosesThePipeEndsTheRunQuietly) {
  const Scratch folder;
  const std::string second = folder.Write("second.stp", ReadWholeFile(kStand));
  const std::string done = "  Occurrences of products: 6 transferred";
  const struct {
    std::vector<std::string> arguments;
    bool ignored;
    int exit_code;
    std::string last_reported;
  } kCases[] = {
      {{"open", kStand}, false, 128 + SIGPIPE, done},
      {{"open", kStand, "--json", "--validate"}, false, 128 + SIGPIPE, done},
      {{"batch", kStand, second, "--output", folder / "out"},
       false,
       0,
       "<I> 2 of 2 files were converted."},
      {{"--help"}, false, 128 + SIGPIPE, ""},
      {{"--version"}, false, 128 + SIGPIPE, ""},
      {{"open", kStand}, true, 1, "<E> Cannot write to standard output."},
      {{"--help"}, true, 1, ""},
      {{"batch", kStand, second, "--output", folder / "ignored"},
       true,
       1,
       "<I> 2 of 2 files were converted."},
  };
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const auto& [arguments, ignored, exit_code, last_reported] = kCases[i];
    std::string words;
    for (const std::string& word : arguments) words += word + ' ';
    SCOPED_TRACE(Concat(words, ignored ? "with SIGPIPE ignored" : ""));
    std::vector<std::string> command = arguments;
    const std::string report = folder / Concat("report", i, ".txt");
    if (!last_reported.empty()) command.insert(command.end(), {"--report", report});
    const ProgramResult result = RunIntoAClosedPipe(ignored, command);
    EXPECT_EQ(result.exit_code, exit_code);
    EXPECT_EQ(result.err.empty(), !ignored) << result.err;
    if (ignored) {
      EXPECT_EQ(Occurrences(result.err, "Cannot write to standard output."), 1);
    }
    if (!last_reported.empty()) {
      EXPECT_EQ(LastLine(ReadWholeFile(report)), last_reported);
    }
    if (arguments[0] != "batch") continue;
    for (const char* name : {"flywheel_stand", "second"}) {
      EXPECT_EQ(RunPelorin({"open", VRNMakePath(arguments.back(), Concat(name, ".VRNProduct"))})
                    .exit_code,
                0)
          << name;
    }
  }
  EXPECT_THAT(folder.Files(), Not(Contains(ContainsRegex("pelorin-"))));
}

// A report into a stream whose reader has left was read as far as its reader wanted: the command
// ends quietly, with the exit that its work has. Where the caller had SIGPIPE ignored, the lost
// report is a warning that fits the command.
TEST(ClosedStandardStreams, AReportWhoseReaderHasLeftCostsNothing) {
  const Scratch folder;
  const std::string report = folder / "report";
  std::filesystem::create_symlink("/dev/fd/3", report);
  const struct {
    std::vector<std::string> arguments;
    bool ignored;
    int exit_code;
    std::string said;
  } kCases[] = {
      {{"convert", kStand, folder / "a.stp"}, false, 0, ""},
      {{"open", kStand}, false, 0, ""},
      {{"batch", kStand, "--output", folder / "out"}, false, 0, ""},
      {{"convert", kStand, folder / "b.stp"},
       true,
       3,
       "The conversion is done; only its report is missing."},
      {{"open", kStand}, true, 3, "The file is read; only its report is missing."},
  };
  for (const auto& [arguments, ignored, exit_code, said] : kCases) {
    SCOPED_TRACE(Concat(arguments[0], ignored ? " with SIGPIPE ignored" : ""));
    std::vector<std::string> command = arguments;
    command.insert(command.end(), {"--report", report});
    const ProgramResult result = RunIntoAClosedPipe(ignored, command, 3);
    EXPECT_EQ(result.exit_code, exit_code);
    if (said.empty()) {
      EXPECT_THAT(result.err, IsEmpty());
    } else {
      EXPECT_THAT(result.err, HasSubstr(Concat("Cannot write ", report, ": Broken pipe. ", said)));
      EXPECT_EQ(Occurrences(result.err, "\n"), 1) << result.err;
    }
    if (arguments[0] == "open") {
      EXPECT_THAT(result.out, Not(IsEmpty()));
    }
  }
  EXPECT_EQ(RunPelorin({"open", folder / "a.stp"}).exit_code, 0);
}

// Help and the version are what their commands print: as another command's result, they fail
// where they cannot be written, and end quietly by SIGPIPE for a reader that has left.
TEST(ClosedStandardStreams, HelpAndTheVersionAreWrittenAsAResultIs) {
  for (const std::vector<std::string>& asked :
       {std::vector<std::string>{"--help"}, {"--version"}, {"convert", "--help"}}) {
    SCOPED_TRACE(asked.front());
    std::vector<std::string> command = {"sh", "-c", "exec \"$@\" >/dev/full", "sh",
                                        PelorinProgram()};
    command.insert(command.end(), asked.begin(), asked.end());
    const ProgramResult full = RunProgram(command);
    EXPECT_EQ(full.exit_code, 1);
    EXPECT_EQ(full.err, "pelorin: error: Cannot write to standard output.\n");
    const ProgramResult left = RunIntoAClosedPipe(false, asked);
    EXPECT_EQ(left.exit_code, 128 + SIGPIPE);
    EXPECT_EQ(left.err, "");
    EXPECT_EQ(RunIntoAClosedPipe(true, asked).err, full.err);
    const ProgramResult shown = RunPelorin(asked);
    EXPECT_EQ(shown.exit_code, 0);
    EXPECT_THAT(shown.out, HasSubstr(asked.front() == "--version" ? "pelorin " : "Usage:"));
    EXPECT_EQ(shown.err, "");
  }
}

TEST(OneFaultOneMessage, AFullDiskOnTheXmlRoadIsSaidOnceForEachFile) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const ProgramResult result = RunWithFileSizeLimit(
      16, {"convert", Corpus("bracket_assembly_ap214.stp"), folder / "a.stpx"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(Occurrences(result.err, "Cannot write " + folder / "a.stpx:"), 1) << result.err;
  EXPECT_EQ(Occurrences(result.err, "Cannot write " + folder / "bolt_Rep.stp:"), 1) << result.err;
  EXPECT_THAT(result.err, Not(ContainsRegex("could not be (written|saved)")));
  EXPECT_THAT(folder.Files(), IsEmpty());
}

TEST(OneFaultOneMessage, ABatchInputThatCannotBeReadIsSaidOnce) {
  const Scratch folder;
  const std::string missing = folder / "missing.stp";
  const ProgramResult result = RunPelorin({"batch", missing, kStand, "--output", folder / "out"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(Occurrences(result.err, "Cannot read " + missing), 1) << result.err;
  EXPECT_EQ(Occurrences(result.err, "\n"), 2) << "the failure and the outcome: " << result.err;
  EXPECT_THAT(result.out, HasSubstr("flywheel_stand.VRNProduct"));
}

// Every failure is said as it comes; the last line of the report and of standard error sums up.
TEST(BatchOutcome, EndsWithHowManyFilesWereConvertedAndNamesEachThatWasNot) {
  const Scratch folder;
  const std::string junk = folder.Write("junk.stp", "junk\n");
  const std::string empty = folder.Write("empty.stp", "");
  const std::string missing = folder / "missing.stp";
  const ProgramResult failed = RunPelorin({"batch", junk, kStand, empty, missing, "--output",
                                           folder / "out", "--report", folder / "report.txt"});
  EXPECT_EQ(failed.exit_code, 1);
  const std::string outcome =
      "1 of 4 files were converted; not converted: " + junk + ", " + empty + ", " + missing + '.';
  EXPECT_EQ(LastLine(failed.err), "pelorin: error: " + outcome);
  EXPECT_EQ(LastLine(ReadWholeFile(folder / "report.txt")), "<E> " + outcome);

  const ProgramResult done = RunPelorin(
      {"batch", kStand, "--output", folder / "again", "--report", folder / "report.txt"});
  EXPECT_EQ(done.exit_code, 0);
  EXPECT_THAT(done.err, IsEmpty());
  EXPECT_EQ(LastLine(ReadWholeFile(folder / "report.txt")), "<I> 1 of 1 files were converted.");
}

// The host has no component that writes semantic PMI: what it costs is said, and, when
// annotations are lost, the exit is 3.
TEST(LeftOutContent, SemanticPmiThatCannotBeWrittenIsSaid) {
  REQUIRE_TEST_DATA();
  struct Case {
    const char* level;
    int exit_code;
    std::string said;
    int annotations;  // in the file written
  };
  // The file's annotations are counted in expected.json: 4.
  const std::vector<Case> cases = {
      {"semantic", 3, "error: out.stp: The annotations and saved views of pmi_block are left out",
       0},
      {"both", 0, "warning: out.stp: The annotations of pmi_block are written as graphic PMI alone",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const Scratch folder;
    const ProgramResult result = RunPelorin({"convert", Corpus("pmi_block_ap242.stp"),
                                             folder / "out.stp", "--export-annotations", c.level});
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_THAT(result.err, HasSubstr(c.said));
    EXPECT_THAT(result.err, HasSubstr("needs the component WSQGenericEnginePMI"));
    const ProgramResult back = RunPelorin({"open", folder / "out.stp", "--json"});
    EXPECT_THAT(back.out, HasSubstr(Concat("\"annotations\":", c.annotations, ',')));
  }
}

// The report names the files that a conversion wrote, and no document that lives only in memory.
TEST(ExportReport, NamesEveryFileWrittenAndNoOther) {
  REQUIRE_TEST_DATA();
  for (const std::vector<std::string>& target : {std::vector<std::string>{"a.stp"},
                                                 {"a.stpZ"},
                                                 {"a.stpx"},
                                                 {"a.wvr"},
                                                 {"a.stp", "--assembly-mode", "4"},
                                                 {"a.stp", "--assembly-mode", "9"}}) {
    SCOPED_TRACE(Concat(target.front(), ' ', target.back()));
    const Scratch folder;
    const Scratch reports;
    std::vector<std::string> arguments = {"convert", Corpus("bracket_assembly_ap214.stp"),
                                          folder / target.front(), "--report",
                                          reports / "report.txt"};
    arguments.insert(arguments.end(), target.begin() + 1, target.end());
    const ProgramResult result = RunPelorin(arguments);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string report = ReadWholeFile(reports / "report.txt");
    std::vector<std::string> named;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("<I> Written: ")) {
        named.push_back(VRNSplitPath(line.substr(line.find(": ") + 2)).FileName());
      }
    }
    std::ranges::sort(named);
    EXPECT_EQ(named, folder.Files());
    // The documents in memory were named beside the input, where nothing was written.
    EXPECT_THAT(report, Not(HasSubstr(Corpus("nut"))));
    EXPECT_THAT(report, HasSubstr("export of " + folder / target.front()));
  }
}

}  // namespace
}  // namespace pelorin
