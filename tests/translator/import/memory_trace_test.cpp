// What the report says of the memory an import takes, when the environment asks for it.
#include <gmock/gmock.h>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::ContainsRegex;
using testing::Not;

TEST(MemoryTrace, TheReportTellsTheMemoryAfterReadingAndAfterClosingEachFile) {
  const Scratch folder;
  const std::string settings = folder.Write("settings.ini", "report-statistics = true\n");
  const std::string file = SourceFile("examples/flywheel_stand.stp");
  // The variable is read when the module is loaded, so it is given to a program of its own.
  for (const bool traced : {true, false}) {
    SCOPED_TRACE(traced);
    const std::string report = folder / (traced ? "traced.txt" : "plain.txt");
    std::vector<std::string> command = {PelorinProgram(), "open",       file,    "--report",
                                        report,           "--settings", settings};
    if (traced) command.insert(command.begin(), {"env", "VRNDXTraceMemory=1"});
    ASSERT_EQ(RunProgram(command).exit_code, 0);
    const std::string text = ReadWholeFile(report);
    const std::string line =
        " : flywheel_stand.stp : Memory : [0-9]+ : Time : +[0-9]+\\.[0-9][0-9]";
    const std::string both = Concat("\\[MEM\\] : Apres ReadStepFile", line,
                                    "(.|\n)*\\[MEM\\] : Apres CloseSdaiModel", line);
    if (traced) {
      EXPECT_THAT(text, ContainsRegex(both));
    } else {
      EXPECT_THAT(text, Not(ContainsRegex("\\[MEM\\]")));
    }
  }
}

}  // namespace
}  // namespace pelorin
