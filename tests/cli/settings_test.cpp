/*
 * Runs the pelorin program on the flywheel stand with settings files written to a scratch folder,
 * then judges it by exit code, printed text and the STEP file it writes. Accepted files must exit
 * with 0 and leave their values in the output, while wrong ones must exit with 2, with an error
 * that points at the fault and no output file. One test builds its settings from the program's own
 * help text, so an option added there is covered without an edit here.
 */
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
using namespace std::string_literals;

const std::string kStand = SourceFile("examples/flywheel_stand.stp");

TEST(SettingsFile, NamesTheOptionsOfTheCommandLine) {
  const Scratch folder;
  const std::string settings =
      folder.Write("pelorin.ini", "unit = inch\nauthor = \"Ann Smith\"\nexport-colours = false\n");
  const ProgramResult result =
      RunPelorin({"convert", kStand, folder / "out.stp", "--settings", settings});
  // Stops the test here on failure, since the lines below read a file that only a successful run
  // is expected to leave.
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string written = ReadWholeFile(folder / "out.stp");
  EXPECT_THAT(written, HasSubstr("CONVERSION_BASED_UNIT('INCH'"));
  EXPECT_THAT(written, HasSubstr(",('Ann Smith'),"));
  EXPECT_THAT(written, Not(HasSubstr("COLOUR_RGB")));
}

// A settings file that sets each option that --help lists with a value: to its default, or, where
// there is none, to a value that it accepts.
std::string EveryOptionAtItsDefault(const std::string& help, int& count) {
  // Group 1 is the name and group 2 the default, if any: "  --unit {mm|inch}=mm" would give "unit"
  // and "mm". An option with neither a braced list nor a capitalised placeholder after its name
  // does not match and is left out.
  static const std::regex kOption(R"re(^  --([a-z0-9-]+) (?::\{[^}]*\}|[A-Z]+)(?:=(\S+))?)re");
  // "settings" has to be skipped because a settings file may not name another one; the table of
  // wrong lines below expects that to be refused.
  static const std::set<std::string, std::less<>> kNotSettings = {"report", "settings"};
  std::istringstream lines(help);
  std::string settings;
  for (std::string line; std::getline(lines, line);) {
    std::smatch option;
    // The match comes first because option[1] holds a name only once it has succeeded.
    if (!std::regex_search(line, option, kOption) || kNotSettings.contains(option[1].str())) {
      continue;
    }
    // Without a stated default the value is empty, except for trace-level, which gets 0.
    const std::string value = option[2].matched            ? option[2].str()
                              : option[1] == "trace-level" ? "0"
                                                           : "";
    // The quotes keep an empty value visible as name = "".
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
  // Guards against a change in the help layout: if the pattern matched nothing, the settings would
  // be empty and the run below would prove nothing.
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
  // One letter short of export-colours, the name that the first test sets with success.
  const std::string settings = folder.Write("pelorin.ini", "export-colors = false\n");
  const ProgramResult result =
      RunPelorin({"convert", kStand, folder / "out.stp", "--settings", settings});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_THAT(result.err, HasSubstr("export-colors"));
  EXPECT_FALSE(IsAReadableFile(folder / "out.stp"));
}

// As a Windows editor saves it: a byte-order mark, CR LF line ends, comments and blank lines.
TEST(SettingsFile, ReadsValuesWithBlanksCommentsAndAByteOrderMark) {
  const Scratch folder;
  // The escape \xBF ends before "unit" only because u is no hex digit; a value starting with a to
  // f or a digit would be drawn into it. The semicolon in search-folders stands inside a value,
  // unlike the one that opens a comment line.
  const std::string settings = folder.Write(
      "pelorin.ini",
      "\xEF\xBB\xBFunit = inch\r\n# organization = Nobody\r\n; author = Nobody\r\n\r\n"
      "organization = ACME Corp\r\n  author   =   'Ann Smith'  \r\nsearch-folders = /a b;/c\r\n");
  const ProgramResult result =
      RunPelorin({"convert", kStand, folder / "out.stp", "--settings", settings});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string written = ReadWholeFile(folder / "out.stp");
  EXPECT_THAT(written, HasSubstr("CONVERSION_BASED_UNIT('INCH'"));
  // An unquoted value keeps its inner blank, and neither the carriage return nor the quotes around
  // Ann Smith may reach the output.
  EXPECT_THAT(written, HasSubstr("('ACME Corp')"));
  EXPECT_THAT(written, HasSubstr(",('Ann Smith'),"));
  EXPECT_THAT(written, Not(HasSubstr("Nobody")));
}

TEST(SettingsFile, AWrongLineIsWrongUsageThatNamesTheFileAndTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"unit = mm\n\ncolour = red\n", "line 3: no setting is named \"colour\"."},
      {"# options\n[pelorin]\nunit = mm\n", "line 2: \"[pelorin]\" is a section heading"},
      {"unit = mm\nscale = 0\n", "line 2: scale: \"0\" is not a number greater than 0."},
      {"validate = maybe\n", "line 1: validate: \"maybe\" is not true or false."},
      // A flag that the line leaves empty is neither true nor false.
      {"unit = mm\nvalidate =\n", "line 2: validate: \"\" is not true or false."},
      {"validate = \"\"\n", "line 1: validate: \"\" is not true or false."},
      {"import-colours =\n", "line 1: import-colours: \"\" is not true or false."},
      {"\xEF\xBB\xBFunit = cm\n", "line 1: unit: \"cm\" is not mm or inch."},
      {"unit\n", "line 1: \"unit\" is not a line \"name = value\"."},
      {"settings = other.ini\n", "line 1: no setting is named \"settings\"."},
      // A file in UTF-16, and a NUL byte that would cut the value and the message.
      {"\xFF\xFEu\0n\0i\0t\0 \0=\0 \0m\0m\0\n\0"s,
       "line 1: the file is no UTF-8 text: the line holds a NUL byte."},
      {"unit = mm\nauthor = Ann\0Smith\n"s,
       "line 2: the file is no UTF-8 text: the line holds a NUL byte."},
  };
  for (const auto& [content, message] : cases) {
    // A fresh folder for each case, so that an out.stp left by one cannot affect the check in the
    // next.
    const Scratch folder;
    const std::string settings = folder.Write("pelorin.ini", content);
    const ProgramResult result =
        RunPelorin({"convert", kStand, folder / "out.stp", "--settings", settings});
    EXPECT_EQ(result.exit_code, 2) << content;
    EXPECT_THAT(result.err, HasSubstr(Concat("pelorin: error: ", settings, ", ", message)));
    EXPECT_FALSE(IsAReadableFile(folder / "out.stp"));
  }
}

TEST(SettingsFile, TheLastLineOfANameCountsAndAFlagIsTrueOrFalse) {
  const Scratch folder;
  const std::string settings =
      folder.Write("pelorin.ini", "unit = inch\nunit = mm\nvalidate = true\n");
  // No --validate is passed, so the validation line in the output has to come from the settings
  // file.
  const ProgramResult result = RunPelorin({"open", kStand, "--settings", settings});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("validation   passed"));
  const ProgramResult converted =
      RunPelorin({"convert", kStand, folder / "out.stp", "--settings", settings});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  // The file sets inch first and mm second, so an inch unit here would mean that the earlier line
  // had won.
  EXPECT_THAT(ReadWholeFile(folder / "out.stp"), Not(HasSubstr("'INCH'")));
}

}  // namespace
}  // namespace pelorin
