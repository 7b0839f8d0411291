#include <gmock/gmock.h>

#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

const std::string kStand = SourceFile("examples/flywheel_stand.stp");

constexpr int kDone = 0;
constexpr int kWrongUsage = 2;

// A value that the option takes, one that it refuses (none for free text), and how an empty value
// ends. Exit 3 is a done conversion whose check found a defect.
struct OptionCase {
  std::string good;
  std::optional<std::string> wrong;
  int empty_exit = kWrongUsage;
};

const std::map<std::string, OptionCase> kEveryOption = {
    {"schema", {"ap214", "ap999"}},
    {"assembly-mode", {"7", "10"}},
    {"unit", {"inch", "cm"}},
    {"shape", {"both", "mesh"}},
    {"validate", {"true", "maybe", kDone}},  // a flag, and --validate= is --validate
    {"report", {"report.txt", std::nullopt}},
    {"settings", {"empty.ini", "missing.ini"}},
    {"import-annotations", {"none", "semantic"}},
    {"import-colours", {"false", "no"}},
    {"import-attributes", {"false", "0"}},
    {"import-composites", {"false", "False"}},
    {"occurrence-colours", {"false", "off"}},
    {"prefer-tessellation", {"true", "yes"}},
    {"sub-assembly-documents", {"true", "1"}},
    {"multi-system-insert", {"false", "-"}},
    {"search-folders", {"a b;c", std::nullopt, kDone}},
    {"unpack-limit", {"1000000", "-1"}},
    {"export-annotations", {"none", "all"}},
    {"assembly-annotations", {"true", "t"}},
    {"export-colours", {"false", "none"}},
    {"export-groups", {"false", "2"}},
    {"export-attributes", {"false", "n"}},
    {"export-geometrical-sets", {"false", "nope"}},
    {"mesh-edges", {"plain", "all"}},
    {"shown-only", {"true", "y"}},
    {"shown-layers-only", {"true", "on"}},
    {"scale", {"2.5", "nan"}},
    {"internal-version", {"3", "7"}},
    {"cache-mode", {"true", "yes"}},
    {"conversion-table", {"", "missing.txt", kDone}},
    {"light-object-directory", {".", "missing", kDone}},
    {"author", {"Ann Smith", std::nullopt, kDone}},
    {"organization", {"ACME Corp", std::nullopt, kDone}},
    {"authorization", {"Bob", std::nullopt, kDone}},
    {"measure-tolerance", {"0.5", "-1"}},
    {"centroid-tolerance", {"0", "inf"}},
    {"centroid-distance", {"1e-3", "1 mm"}},
    {"box-tolerance", {"2", "1e999"}},
    {"assembly-properties", {"false", "maybe"}},
    {"write-validation-properties", {"false", "maybe"}},
    {"runtime-folders", {"/nowhere", std::nullopt, kDone}},
    {"w3-host", {"http://example.org", std::nullopt, kDone}},
    {"iso-host", {"http://example.org", std::nullopt, kDone}},
    {"forum-host", {"http://example.org", std::nullopt, kDone}},
    {"organization-id", {"ACME", std::nullopt, kDone}},
    {"organization-name", {"ACME Corp", std::nullopt, kDone}},
    {"report-files", {"true", "maybe"}},
    {"report-annotations", {"true", "maybe"}},
    {"report-statistics", {"true", "maybe"}},
    {"trace-level", {"0", "10"}},
};

// Every option that --help lists, but help and the version.
std::vector<std::string> OptionsOfHelp() {
  const ProgramResult help = RunPelorin({"--help"});
  EXPECT_EQ(help.exit_code, kDone) << help.err;
  static const std::regex kOption(R"(^  (?:-h,)?--([a-z0-9-]+))");
  std::istringstream lines(help.out);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    std::smatch option;
    if (std::regex_search(line, option, kOption) && option[1] != "help" && option[1] != "version")
      names.push_back(option[1]);
  }
  return names;
}

TEST(CommandLineOptions, TheTableHoldsEveryOptionOfHelp) {
  const std::vector<std::string> names = OptionsOfHelp();
  EXPECT_GT(names.size(), 40u);
  for (const std::string& name : names) EXPECT_TRUE(kEveryOption.contains(name)) << name;
}

// Converts the stand with one option. A flag's value comes after "=", since a word of its own is a
// file; an empty word after "=" is a value left out, so other options take the next word.
ProgramResult ConvertWith(const Scratch& folder, const std::string& name,
                          const std::string& value) {
  std::vector<std::string> arguments = {"convert", kStand, folder / "out.stp", "--" + name};
  if (name == "validate") {
    arguments.back() += '=' + value;
  } else {
    arguments.push_back(value);
  }
  return RunPelorin(arguments);
}

TEST(CommandLineOptions, TakeAGoodValueAndRefuseAWrongOneBeforeAnyWork) {
  for (const auto& [name, option] : kEveryOption) {
    SCOPED_TRACE(name);
    const Scratch folder;
    folder.Write("empty.ini", "");
    const std::string good =
        name == "settings" || name == "report" ? folder / option.good : option.good;
    const ProgramResult taken = ConvertWith(folder, name, good);
    EXPECT_EQ(taken.exit_code, kDone) << taken.err;
    EXPECT_TRUE(IsAReadableFile(folder / "out.stp"));
    if (!option.wrong) continue;

    const Scratch other;
    const ProgramResult refused = ConvertWith(other, name, *option.wrong);
    EXPECT_EQ(refused.exit_code, kWrongUsage);
    EXPECT_THAT(refused.err, StartsWith("pelorin: error: "));
    EXPECT_THAT(refused.err, HasSubstr(Concat('"', *option.wrong, '"')));
    EXPECT_THAT(refused.err, HasSubstr(Concat("--", name, ": ")));
    EXPECT_FALSE(IsAReadableFile(other / "out.stp"));
  }
}

TEST(CommandLineOptions, AnEmptyValueIsWrongUnlessTheOptionIsFreeText) {
  for (const auto& [name, option] : kEveryOption) {
    SCOPED_TRACE(name);
    const Scratch folder;
    const ProgramResult result = ConvertWith(folder, name, "");
    EXPECT_EQ(result.exit_code, option.empty_exit) << result.err;
    if (option.empty_exit == kWrongUsage) {
      EXPECT_THAT(result.err, HasSubstr(Concat("--", name, ": \"\" is not ")));
      EXPECT_FALSE(IsAReadableFile(folder / "out.stp"));
    }
  }
}

// The range of a number is said in words, not as the largest double.
TEST(CommandLineOptions, ARefusedValueIsToldWithWhatIsAllowed) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--scale=0", "--scale: \"0\" is not a number greater than 0."},
      {"--box-tolerance=-0.1", "--box-tolerance: \"-0.1\" is not a number of 0 or more."},
      {"--trace-level=-1", "--trace-level: \"-1\" is not a whole number from 0 to 9."},
      {"--internal-version=4", "--internal-version: \"4\" is not a whole number from 0 to 3."},
      {"--unpack-limit=0", "--unpack-limit: \"0\" is not a whole number of 1 or more."},
      {"--unit=cm", "--unit: \"cm\" is not mm or inch."},
      {"--validate=maybe", "--validate: \"maybe\" is not true or false."},
  };
  for (const auto& [argument, message] : cases) {
    const ProgramResult result = RunPelorin({"open", kStand, argument});
    EXPECT_EQ(result.exit_code, kWrongUsage) << argument;
    EXPECT_THAT(result.err, StartsWith("pelorin: error: " + message)) << argument;
  }
}

TEST(CommandLineUsage, NamesWhatIsWrongWithThePelorinPrefix) {
  const Scratch folder;
  const std::string out = folder / "out.stp";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"fnord"}, "\"fnord\" is not a command; the commands are open, convert, insert and batch."},
      {{"--unit", "mm"}, "No command was given"},
      {{"open", kStand, "--output", out}, "These words were not expected: --output " + out + "."},
      {{"open", kStand, "b", "a"}, "These words were not expected: b a."},
      {{"open", kStand, "--unit"}, "--unit needs a value."},
      {{"open", kStand, "--unit", "mm", "--unit", "inch"},
       "--unit is given more than once, but takes one value."},
      {{"open", kStand, "--json=maybe"}, "--json: \"maybe\" is not true or false."},
      {{"open", ""}, "FILE: \"\" is not a file name."},
      {{"convert", kStand, ""}, "OUT: \"\" is not a file name."},
      {{"convert", kStand, folder / "out.txt"},
       "OUT: \"" + folder / "out.txt" + "\" ends in none of"},
      {{"insert", "", kStand, "--output", out}, "PRODUCT: \"\" is not a file name."},
      {{"insert", kStand, "", "--output", out}, "FILE: \"\" is not a file name."},
      {{"batch", kStand, "--output", ""}, "--output: \"\" is not a folder name."},
      {{"batch", "", "--output", folder.Path()}, "FILE: \"\" is not a file name."},
      {{"open", kStand, "--report", ""}, "--report: \"\" is not a file name."},
  };
  for (const auto& [arguments, message] : cases) {
    const ProgramResult result = RunPelorin(arguments);
    EXPECT_EQ(result.exit_code, kWrongUsage) << message;
    EXPECT_THAT(result.err, StartsWith("pelorin: error: " + message));
  }
  EXPECT_FALSE(IsAReadableFile(out));
}

}  // namespace
}  // namespace pelorin
