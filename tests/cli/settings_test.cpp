#include <gmock/gmock.h>

#include <regex>
#include <set>
#include <sstream>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::HasSubstr;
using testing::Not;

const std::string kStand = SourceFile("examples/flywheel_stand.stp");

TEST(SettingsFile, NamesTheOptionsOfTheCommandLine) {
  const Scratch folder;
  const std::string settings =
      folder.Write("pelorin.ini", "unit = inch\nauthor = \"Ann Smith\"\nexport-colours = false\n");
  const ProgramResult result =
      RunPelorin({"convert", kStand, folder / "out.stp", "--settings", settings});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string written = ReadWholeFile(folder / "out.stp");
  EXPECT_THAT(written, HasSubstr("CONVERSION_BASED_UNIT('INCH'"));
  EXPECT_THAT(written, HasSubstr(",('Ann Smith'),"));
  EXPECT_THAT(written, Not(HasSubstr("COLOUR_RGB")));
}

// A settings file that sets each option that --help lists with a value: to its default, or, where
// there is none, to a value that it accepts.
std::string EveryOptionAtItsDefault(const std::string& help, int& count) {
  static const std::regex kOption(R"re(^  --([a-z0-9-]+) (?::\{[^}]*\}|[A-Z]+)(?:=(\S+))?)re");
  static const std::set<std::string, std::less<>> kNotSettings = {"report", "settings"};
  std::istringstream lines(help);
  std::string settings;
  for (std::string line; std::getline(lines, line);) {
    std::smatch option;
    if (!std::regex_search(line, option, kOption) || kNotSettings.contains(option[1].str())) {
      continue;
    }
    const std::string value = option[2].matched            ? option[2].str()
                              : option[1] == "trace-level" ? "0"
                                                           : "";
    settings += Concat(option[1].str(), " = \"", value, "\"\n");
    ++count;
  }
  return settings;
}

TEST(SettingsFile, TakesEveryOptionThatHelpLists) {
  const ProgramResult help = RunPelorin({"--help"});
  ASSERT_EQ(help.exit_code, 0) << help.err;
  int count = 0;
  const std::string settings = EveryOptionAtItsDefault(help.out, count);
  EXPECT_GT(count, 40) << settings;
  const Scratch folder;
  const ProgramResult result = RunPelorin(
      {"convert", kStand, folder / "out.stp", "--settings", folder.Write("all.ini", settings)});
  EXPECT_EQ(result.exit_code, 0) << result.err << settings;
}

TEST(SettingsFile, GivesWayToTheCommandLine) {
  const Scratch folder;
  const std::string settings = folder.Write("pelorin.ini", "unit = inch\n");
  const ProgramResult result =
      RunPelorin({"convert", kStand, folder / "out.stp", "--settings", settings, "--unit", "mm"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_THAT(ReadWholeFile(folder / "out.stp"), Not(HasSubstr("'INCH'")));
}

TEST(SettingsFile, WithANameNoOptionHasIsWrongUsage) {
  const Scratch folder;
  const std::string settings = folder.Write("pelorin.ini", "export-colors = false\n");
  const ProgramResult result =
      RunPelorin({"convert", kStand, folder / "out.stp", "--settings", settings});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_THAT(result.err, HasSubstr("export-colors"));
  EXPECT_FALSE(IsAReadableFile(folder / "out.stp"));
}

}  // namespace
}  // namespace pelorin
