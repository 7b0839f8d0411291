// What a command tells of its outcome: on standard error, in its report and by its exit code.
#include <gmock/gmock.h>

#include <sstream>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::ContainsRegex;
using testing::EndsWith;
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

}  // namespace
}  // namespace pelorin
