// Each message names the user's file that it is about, so that runs side by side can be told apart.
#include <gmock/gmock.h>

#include <algorithm>
#include <sstream>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/test_files.h"
#include "support/zip.h"

namespace pelorin {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Whether the line names one of the files of the command.
bool NamesAFileOf(const std::string& line, const std::vector<std::string>& command) {
  return std::ranges::any_of(command, [&](const std::string& argument) {
    const std::string name = VRNSplitPath(argument).FileName();
    return name.find('.') != std::string::npos && line.find(name) != std::string::npos;
  });
}

// The wrist has a product without geometry, and its reader warns of values that are missing.
TEST(MessageFiles, EveryMessageOfARunNamesItsInputOrItsTarget) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const std::string wrist = Corpus("wrist_ap214.stp");
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"open", wrist},
        {"convert", wrist, folder / "out.stp"},
        {"convert", wrist, folder / "out.stpx"},
        {"convert", wrist, folder / "out.wvr"},
        {"batch", wrist, "--output", folder / "b"},
        {"insert", Corpus("bracket_assembly_ap214.stp"), wrist, "--output", folder / "in.stp"}}) {
    SCOPED_TRACE(command.front() + ' ' + command.back());
    const ProgramResult result = RunPelorin(command);
    EXPECT_THAT(result.err, HasSubstr("wrist_ap214.stp: The product Wiring_holder v1"));
    for (const std::string& line : Lines(result.err)) {
      EXPECT_TRUE(NamesAFileOf(line, command)) << line;
    }
  }
}

// The archive's files are unpacked to a temporary folder, which the user never hears of.
TEST(MessageFiles, AFileMissingFromAnArchiveIsNamedInTheArchive) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  ASSERT_EQ(RunPelorin({"convert", Corpus("bracket_assembly_ap214.stp"), folder / "kit.stp",
                        "--assembly-mode", "2"})
                .exit_code,
            0);
  std::vector<ZipEntry> entries;
  for (const std::string& file : folder.Files()) {
    if (file != "nut.stp") entries.push_back({file, ReadWholeFile(folder / file)});
  }
  WriteZip(folder / "kit.stpa", entries);
  // Either form of the report: the one without file marks names each referenced file itself.
  for (const std::string marks : {"true", "false"}) {
    const Scratch temporary;
    const ProgramResult result = RunProgram({"env", "VRNTemp=" + temporary.Path(), PelorinProgram(),
                                             "open", folder / "kit.stpa", "--report",
                                             folder / "report.txt", "--report-files", marks});
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_THAT(result.err, HasSubstr(folder / "kit.stpa/nut.stp"));
    for (const std::string& said : {result.err, ReadWholeFile(folder / "report.txt")}) {
      EXPECT_THAT(said, Not(HasSubstr(temporary.Path()))) << "--report-files " << marks;
    }
    EXPECT_THAT(temporary.Files(), IsEmpty());
  }
}

}  // namespace
}  // namespace pelorin
