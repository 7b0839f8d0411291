/*
 * Runs pelorin with right and wrong command lines and checks exit codes, error text and the files
 * left behind. A table gives each option a value that works and, where there is one, a value that
 * must be refused; several tests loop over that table, and one compares it with the output of
 * --help, so that a new option without a row fails. The other tests cover what a table cannot
 * hold: flags with and without "=", the "--" mark, stray words, namespace hosts and settings
 * files. Runs that may write get a scratch folder, so a missing output file shows that a refused
 * command stopped before writing.
 */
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
using testing::Not;
using testing::StartsWith;

// Tests below also rely on what is inside this file: opening it must print "flywheel_stand" first,
// and a converted copy must hold 'Flywheel stand'.
const std::string kStand = SourceFile("examples/flywheel_stand.stp");

// The two exit codes expected of pelorin here: the run did its work, or the command line or a
// settings file was refused.
constexpr int kDone = 0;
constexpr int kWrongUsage = 2;

// A value that the option takes, and one that it refuses (none for free text).
struct OptionCase {
  // For settings, conversion-table and report this is a bare file name, which GoodValue turns into
  // a path in the scratch folder; for the others it is passed as it stands.
  std::string good;
  // Must not be empty text: an empty word counts as a value left out and gets another message than
  // a refused value.
  std::optional<std::string> wrong;
};

// Keys carry no leading dashes, as OptionsOfHelp returns them. Many wrong values are near misses:
// "False" shows that case counts, "1" and "yes" that a switch takes just true or false, "10" is
// one past the top trace level of 9, and "1e999" is more than a double can hold. The missing files
// and folder are relative names, so nothing of that name may exist where the tests run. Two rows
// with one key would compile, but the map would keep a single one.
const std::map<std::string, OptionCase> kEveryOption = {
    {"schema", {"ap214", "ap999"}},
    {"assembly-mode", {"6", "10"}},
    {"unit", {"inch", "cm"}},
    {"shape", {"both", "mesh"}},
    {"validate", {"true", "maybe"}},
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
    {"search-folders", {"a b;c", std::nullopt}},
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
    {"conversion-table", {"table.txt", "missing.txt"}},
    {"light-object-directory", {".", "missing"}},
    {"author", {"Ann Smith", std::nullopt}},
    {"organization", {"ACME Corp", std::nullopt}},
    {"authorization", {"Bob", std::nullopt}},
    {"measure-tolerance", {"0.5", "-1"}},
    {"centroid-tolerance", {"0", "inf"}},
    {"centroid-distance", {"1e-3", "1 mm"}},
    {"box-tolerance", {"2", "1e999"}},
    {"assembly-properties", {"false", "maybe"}},
    {"write-validation-properties", {"false", "maybe"}},
    {"runtime-folders", {"/", std::nullopt}},
    {"w3-host", {"http://example.org", "example.org"}},
    {"iso-host", {"http://example.org", "not a url"}},
    {"forum-host", {"http://example.org", std::nullopt}},
    {"organization-id", {"ACME", std::nullopt}},
    {"organization-name", {"ACME Corp", std::nullopt}},
    {"report-files", {"true", "maybe"}},
    {"report-annotations", {"true", "maybe"}},
    {"report-statistics", {"true", "maybe"}},
    {"trace-level", {"0", "10"}},
};

// Every option that --help lists, but help and the version.
std::vector<std::string> OptionsOfHelp() {
  // A failed expectation here does not stop the function; the caller then sees a short or empty
  // list.
  const ProgramResult help = RunPelorin({"--help"});
  EXPECT_EQ(help.exit_code, kDone) << help.err;
  // An option's line starts with exactly two spaces, then perhaps "-h,", then the long name. "
  // -h,--help" yields "help" and "  --unit" followed by a space yields "unit"; a line indented
  // further does not match, so wrapped descriptions that mention an option are passed over.
  static const std::regex kOption(R"(^  (?:-h,)?--([a-z0-9-]+))");
  std::istringstream lines(help.out);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    std::smatch option;
    // Lines are searched one at a time, so ^ means the start of this line. The two names skipped
    // here have no row in the table.
    if (std::regex_search(line, option, kOption) && option[1] != "help" && option[1] != "version")
      names.push_back(option[1]);
  }
  return names;
}

TEST(CommandLineOptions, TheTableHoldsEveryOptionOfHelp) {
  const std::vector<std::string> names = OptionsOfHelp();
  // Guards the loop below, which would pass without checking anything if the pattern stopped
  // matching the layout of the help text.
  EXPECT_GT(names.size(), 40u);
  // This looks one way. A row for an option that pelorin does not know is caught by the
  // conversions below, where an unknown option is wrong usage.
  for (const std::string& name : names) EXPECT_TRUE(kEveryOption.contains(name)) << name;
}

// Converts the stand with one option. A flag's value comes after "=", since a word of its own is a
// file; an empty word after "=" is a value left out, so other options take the next word.
ProgramResult ConvertWith(const Scratch& folder, const std::string& name,
                          const std::string& value) {
  std::vector<std::string> arguments = {"convert", kStand, folder / "out.stp", "--" + name};
  if (name == "validate") {
    // The last word is the option itself, so "--validate" becomes "--validate=true".
    arguments.back() += '=' + value;
  } else {
    // The value is a word of its own even when it begins with a dash: "--unpack-limit", "-1" must
    // be refused as a bad value, not as an unknown option.
    arguments.push_back(value);
  }
  return RunPelorin(arguments);
}

// The good value of the option, with the files that it names made in the folder.
std::string GoodValue(const Scratch& folder, const std::string& name, const OptionCase& option) {
  // An empty settings file is a valid one. It has to exist before the run, and Write returns the
  // path to pass on.
  if (name == "settings") return folder.Write(option.good, "");
  if (name == "conversion-table") return folder.Write(option.good, ": -\n");
  // The run creates the report itself, so a path is enough; a bare name would put the report into
  // the folder where the tests run.
  return name == "report" ? folder / option.good : option.good;
}

TEST(CommandLineOptions, TakeAGoodValueAndRefuseAWrongOneBeforeAnyWork) {
  for (const auto& [name, option] : kEveryOption) {
    SCOPED_TRACE(name);
    const Scratch folder;
    // Must come before the run, since it creates the files that the value names.
    const std::string good = GoodValue(folder, name, option);
    const ProgramResult taken = ConvertWith(folder, name, good);
    EXPECT_EQ(taken.exit_code, kDone) << taken.err;
    EXPECT_TRUE(IsAReadableFile(folder / "out.stp"));
    // Free text has no wrong value, so the second half does not apply.
    if (!option.wrong) continue;

    // A second folder, because the first already holds an out.stp from the run that succeeded, and
    // the last check would find it.
    const Scratch other;
    const ProgramResult refused = ConvertWith(other, name, *option.wrong);
    EXPECT_EQ(refused.exit_code, kWrongUsage);
    EXPECT_THAT(refused.err, StartsWith("pelorin: error: "));
    // The message must show both the value and the option: for unit, "cm" in quotes and "--unit:
    // ".
    EXPECT_THAT(refused.err, HasSubstr(Concat('"', *option.wrong, '"')));
    EXPECT_THAT(refused.err, HasSubstr(Concat("--", name, ": ")));
    EXPECT_FALSE(IsAReadableFile(other / "out.stp"));
  }
}

// An empty word, --name= before the next word, which the option must not take for its value, and
// the option as the last word before "--" all leave the value out. A flag given "=" takes true or
// false after it.
TEST(CommandLineOptions, AnEmptyValueIsAValueLeftOut) {
  for (const auto& [name, option] : kEveryOption) {
    SCOPED_TRACE(name);
    const std::string flag = "--" + name;
    // The flag's message repeats the "=", as in "--validate= needs a value: true or false."; the
    // others give the bare name, as in "--unit needs a value."
    const std::string left_out =
        name == "validate" ? flag + "= needs a value: true or false." : flag + " needs a value.";
    std::vector<std::vector<std::string>> ways = {{flag + '=', kStand}};
    // These two ways are no error for a flag: "--validate" alone turns it on, and a word or "--"
    // after it is not its value.
    if (name != "validate") ways.insert(ways.end(), {{kStand, flag, ""}, {flag, "--", kStand}});
    for (const std::vector<std::string>& given : ways) {
      const Scratch folder;
      std::vector<std::string> arguments = {"convert"};
      arguments.insert(arguments.end(), given.begin(), given.end());
      // The output goes last in each way, so for unit the lines are: --unit= STAND OUT, then STAND
      // --unit "" OUT, then --unit -- STAND OUT. Both file names are there, which leaves the
      // missing value as the one thing wrong.
      arguments.push_back(folder / "out.stp");
      const ProgramResult result = RunPelorin(arguments);
      EXPECT_EQ(result.exit_code, kWrongUsage) << given.front() << ' ' << result.err;
      EXPECT_THAT(result.err, StartsWith("pelorin: error: " + left_out));
      EXPECT_FALSE(IsAReadableFile(folder / "out.stp"));
    }
  }
  // These flags have no row in the table. The loop variable is a std::string so that + joins text;
  // on a const char*, adding '=' would move the pointer instead.
  for (const std::string flag : {"--json", "--version"}) {
    const ProgramResult result = RunPelorin({"open", kStand, flag + '='});
    EXPECT_EQ(result.exit_code, kWrongUsage) << flag;
    EXPECT_THAT(result.err,
                StartsWith("pelorin: error: " + flag + "= needs a value: true or false."));
    // Neither JSON nor the version may be printed once the flag is refused.
    EXPECT_EQ(result.out, "");
  }
}

// As every option, a flag is given once, whatever its values: of two, neither would be sure to
// count.
TEST(CommandLineOptions, AnOptionGivenTwiceIsWrongUsage) {
  for (const auto& [name, option] : kEveryOption) {
    SCOPED_TRACE(name);
    const Scratch folder;
    // A value that is accepted alone, so the repetition is the one reason to refuse. Options other
    // than the flag get the same value twice, which shows that agreeing values are refused as
    // well.
    const std::string good = GoodValue(folder, name, option);
    std::vector<std::string> arguments = {"convert", kStand, folder / "out.stp"};
    for (int i = 0; i < 2; ++i) {
      if (name == "validate") {
        arguments.push_back(i == 0 ? "--validate=false" : "--validate=true");
      } else {
        arguments.insert(arguments.end(), {"--" + name, good});
      }
    }
    const ProgramResult result = RunPelorin(arguments);
    EXPECT_EQ(result.exit_code, kWrongUsage);
    EXPECT_THAT(result.err,
                StartsWith(Concat("pelorin: error: --", name, " is given more than once")));
    EXPECT_FALSE(IsAReadableFile(folder / "out.stp"));
  }
  // Pairs rather than a map, since each flag comes up twice. A flag without "=" counts as given
  // too, so mixing the bare form with "=false" is a repetition.
  const std::vector<std::pair<std::string, std::vector<std::string>>> flags = {
      {"--validate", {"--validate=true", "--validate=false"}},
      {"--validate", {"--validate", "--validate", "--validate=false"}},
      {"--json", {"--json", "--json=false"}},
      {"--json", {"--json=true", "--json"}},
  };
  for (const auto& [flag, given] : flags) {
    std::vector<std::string> arguments = {"open", kStand};
    arguments.insert(arguments.end(), given.begin(), given.end());
    const ProgramResult result = RunPelorin(arguments);
    EXPECT_EQ(result.exit_code, kWrongUsage) << given.back();
    EXPECT_THAT(result.err,
                StartsWith(Concat("pelorin: error: ", flag, " is given more than once")));
    EXPECT_EQ(result.out, "");
  }
}

// The range of a number is said in words, not as the largest double.
TEST(CommandLineOptions, ARefusedValueIsToldWithWhatIsAllowed) {
  // Several values sit just outside their range: 0 for a scale that must be greater than 0, 4
  // where 3 is the highest, 0 where 1 is the lowest. The texts leave out the common "pelorin:
  // error: " prefix.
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

// A host of namespace names begins an absolute URI, which xmllint takes in the file written. A
// relative one, such as the empty host's "/2001/XMLSchema-instance", would make the file mean
// something else in each folder, and fail its schema.
TEST(CommandLineOptions, AHostOfNamespaceNamesMakesAValidNamespaceName) {
  // Between them these have a port and a path with a closing slash, a scheme without "//", an IPv6
  // address with query and fragment, and a user name with a percent escape.
  const std::vector<std::string> taken = {"http://example.org", "https://example.org:8443/xml/",
                                          "urn:example", "http://[::1]/a?b#c",
                                          "http://user@example.org/%7Eschemas"};
  // Each breaks one rule: no scheme, a space, a port that is no number, a bad percent escape, a
  // second "#", bytes outside ASCII, or a scheme that begins with a digit. The literal with the
  // two bytes is split because a hex escape takes in every hex digit after it: without the break,
  // the "c" of "cher" would become part of \xBC.
  const std::vector<std::string> refused = {"",
                                            "not a url",
                                            "example.org",
                                            "//example.org",
                                            "http://exa mple.org",
                                            "http://a:b",
                                            "http://a%zz",
                                            "http://a#b#c",
                                            "http://b\xC3\xBC"
                                            "cher.de",
                                            "1http://example.org"};
  for (const std::string host : {"w3-host", "iso-host"}) {
    for (const std::string& value : taken) {
      SCOPED_TRACE(host + ' ' + value);
      const Scratch folder;
      const std::string out = folder / "out.stpx";
      const ProgramResult result = RunPelorin({"convert", kStand, out, "--" + host, value});
      ASSERT_EQ(result.exit_code, kDone) << result.err;
      // The value goes into the file unchanged with a slash after it. The one that already ends in
      // a slash is therefore expected with two, as in "xml//".
      EXPECT_THAT(ReadWholeFile(out), HasSubstr(Concat('"', value, "/")));
      // --noout keeps the parsed tree from being printed, and --nonet keeps xmllint from fetching
      // anything over the network.
      const ProgramResult parsed = RunProgram({"xmllint", "--noout", "--nonet", out});
      EXPECT_EQ(parsed.exit_code, 0) << parsed.err;
      // xmllint can warn about a namespace name and still exit with 0, so its error output has to
      // be empty too.
      EXPECT_EQ(parsed.err, "");
    }
    for (const std::string& value : refused) {
      SCOPED_TRACE(host + ' ' + value);
      const Scratch folder;
      const std::string settings = folder.Write("hosts.ini", Concat(host, " = ", value, '\n'));
      // Just the exit code is checked for this run: the empty host after "=" is a value left out
      // and gets that message, while the settings file reports it as a bad URI.
      const ProgramResult given =
          RunPelorin({"convert", kStand, folder / "out.stpx", Concat("--", host, '=', value)});
      const ProgramResult set =
          RunPelorin({"convert", kStand, folder / "out.stpx", "--settings", settings});
      EXPECT_EQ(given.exit_code, kWrongUsage);
      EXPECT_EQ(set.exit_code, kWrongUsage);
      EXPECT_THAT(set.err, HasSubstr(Concat(settings, ", line 1: ", host, ": \"", value,
                                            "\" is not the start of an absolute URI")));
      // One check serves both runs, as both name the same output.
      EXPECT_FALSE(IsAReadableFile(folder / "out.stpx"));
    }
  }
}

// A typo in a folder's name would otherwise show only as a file that is not found.
TEST(CommandLineOptions, EachFolderToSearchThatDoesNotExistIsSaid) {
  const Scratch folder;
  // Writing this file is what creates the folder "parts", the one that exists in the search list.
  folder.Write("parts/post.stp", "");
  const std::string file = folder.Write("list.txt", "");
  const std::string report = folder / "report.txt";
  // Each list mixes an entry that exists with one that does not: "partz" is missing, and list.txt
  // exists but is a file. The first list also ends in ";", which must not make the run fail.
  const ProgramResult result = RunPelorin(
      {"open", kStand, "--search-folders", Concat(folder / "parts", ';', folder / "partz", ';'),
       "--runtime-folders", Concat(file, ';', folder.Path()), "--report", report});
  // A missing folder is a warning, so the run still succeeds.
  ASSERT_EQ(result.exit_code, kDone) << result.err;
  const std::vector<std::string> said = {
      Concat("--search-folders: there is no folder ", folder / "partz", "."),
      Concat("--runtime-folders: there is no folder ", file, ".")};
  // The error output carries the prefix and ends the line after the message; the report must hold
  // the same message.
  for (const std::string& warning : said) {
    EXPECT_THAT(result.err, HasSubstr("pelorin: warning: " + warning + '\n'));
    EXPECT_THAT(ReadWholeFile(report), HasSubstr(warning));
  }
  // "/" binds before "+", so this looks for the path of "parts." with its full stop. The full stop
  // matters in both checks: without it, the scratch folder's path would be found as the beginning
  // of the path to "partz".
  EXPECT_THAT(result.err, Not(HasSubstr("folder " + folder / "parts.")));
  EXPECT_THAT(result.err, Not(HasSubstr(Concat("folder ", folder.Path(), "."))));
}

TEST(CommandLineUsage, NamesWhatIsWrongWithThePelorinPrefix) {
  const Scratch folder;
  const std::string out = folder / "out.stp";
  // Each text is the start of the message after the prefix. Stray words are repeated in the order
  // given, "b a", with quotes where a word is empty or holds a space. A bare --validate takes no
  // next word, so "" and "a b" after it are strays. In "--unit mm" the word mm is the option's
  // value, and after "--" the word open is a file, so both lines lack a command.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"fnord"}, "\"fnord\" is not a command; the commands are open, convert, insert and batch."},
      {{"--unit", "mm"}, "No command was given"},
      {{"open", kStand, "--output", out}, "These words were not expected: --output " + out + "."},
      {{"open", kStand, "b", "a"}, "These words were not expected: b a."},
      {{"open", kStand, "--validate", "", "a b"}, "These words were not expected: \"\" \"a b\"."},
      {{"open", "-x.stp"},
       "\"-x.stp\" is not an option; a file whose name begins with a dash is named after -- or as "
       "./-x.stp."},
      {{"open", kStand, "--frob=1"}, "\"--frob=1\" is not an option"},
      {{"-x", "open", kStand}, "\"-x\" is not an option"},
      {{"--", "open", kStand}, "No command was given"},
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
      {{"batch", kStand, "--output", ""}, "--output needs a value."},
      {{"batch", "", "--output", folder.Path()}, "FILE: \"\" is not a file name."},
      {{"open", kStand, "--report", ""}, "--report needs a value."},
  };
  for (const auto& [arguments, message] : cases) {
    const ProgramResult result = RunPelorin(arguments);
    EXPECT_EQ(result.exit_code, kWrongUsage) << message;
    EXPECT_THAT(result.err, StartsWith("pelorin: error: " + message));
  }
  // Once at the end is enough, as the cases that name this output share one path and none may
  // create it.
  EXPECT_FALSE(IsAReadableFile(out));
}

// After "--", every word is a file, whatever it begins with, as shells and scripts expect.
TEST(CommandLineUsage, EveryWordAfterTheMarkIsAFile) {
  const Scratch folder;
  folder.Write("-x.stp", ReadWholeFile(kStand));
  // Runs pelorin from inside the scratch folder by way of env -C, so that a file can be named by
  // its bare "-x.stp". A full path begins with a slash and would not put the mark to the test.
  const auto in_folder = [&](const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"env", "-C", folder.Path(), PelorinProgram()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(command);
  };
  const ProgramResult opened = in_folder({"open", "--", "-x.stp"});
  EXPECT_EQ(opened.exit_code, kDone) << opened.err;
  // The output opens with the product's name, not with the name of the file.
  EXPECT_THAT(opened.out, StartsWith("flywheel_stand\n"));

  // Before the mark --validate is still a flag; after it the two words are the input and the
  // output.
  const ProgramResult converted = in_folder({"convert", "--validate", "--", "-x.stp", "-y.stp"});
  EXPECT_EQ(converted.exit_code, kDone) << converted.err;
  EXPECT_THAT(ReadWholeFile(folder / "-y.stp"), HasSubstr("'Flywheel stand'"));

  // With the mark on either side of the stand, --validate comes after it and is a second file,
  // which open does not take.
  const std::vector<std::vector<std::string>> strays = {{"open", kStand, "--", "--validate"},
                                                        {"open", "--", kStand, "--validate"}};
  for (const std::vector<std::string>& arguments : strays) {
    const ProgramResult result = RunPelorin(arguments);
    EXPECT_EQ(result.exit_code, kWrongUsage) << arguments[1];
    EXPECT_THAT(result.err,
                StartsWith("pelorin: error: These words were not expected: --validate."));
    EXPECT_EQ(result.out, "");
  }
}

// AP242 XML has no one-file form, and the arguments alone show it: the command stops before it
// reads its input or opens its report, whether one file is asked for on the command line or in a
// settings file.
TEST(CommandLineUsage, OneFileForAnXmlTargetIsWrongUsageBeforeAnyWork) {
  const Scratch folder;
  const std::string settings = folder.Write("one.ini", "assembly-mode = 1\n");
  const std::string said =
      ": AP242 XML keeps each part in a file of its own, so assembly mode 1 cannot be used.";
  const std::string from_settings = " The settings file " + settings + " asks for it.";
  // Both ways to give the mode and both packed and plain targets appear, for convert and insert.
  // The text that names the settings file is expected just where the mode comes from there.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"convert", kStand, folder / "a.stpx", "--assembly-mode", "1"}, folder / "a.stpx" + said},
      {{"convert", kStand, folder / "a.stpxZ", "--assembly-mode=1"}, folder / "a.stpxZ" + said},
      {{"convert", kStand, folder / "a.stpx", "--settings", settings},
       folder / "a.stpx" + said + from_settings},
      {{"insert", kStand, kStand, "--output", folder / "a.stpx", "--assembly-mode", "1"},
       folder / "a.stpx" + said},
      {{"insert", kStand, kStand, "--output", folder / "a.stpxZ", "--settings", settings},
       folder / "a.stpxZ" + said + from_settings},
  };
  // A copy, not a reference, because the report option is added to the arguments and the cases are
  // const.
  for (auto [arguments, message] : cases) {
    SCOPED_TRACE(message);
    arguments.insert(arguments.end(), {"--report", folder / "report.txt"});
    const ProgramResult result = RunPelorin(arguments);
    EXPECT_EQ(result.exit_code, kWrongUsage);
    // The whole error output is compared, so a further warning or message fails the test.
    EXPECT_EQ(result.err, "pelorin: error: " + message +
                              "\nRun pelorin --help for the commands and their options.\n");
    // Neither the report nor a target may have appeared; the settings file written above is all
    // that is left. The folder is shared, so a stray file from one case fails the later ones too.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"one.ini"});
  }
  // The command line wins over the settings file; a batch's folder is no XML target, whatever its
  // name.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"convert", kStand, folder / "b.stpx", "--settings", settings,
                                 "--assembly-mode", "2"},
        {"batch", kStand, "--output", folder / "c.stpx", "--settings", settings}}) {
    // These two runs succeed and write into the folder, so they must stay after the loop, which
    // expects nothing there but the settings file. In the first, mode 2 overrides the file's mode
    // 1 and does not count as an option given twice.
    const ProgramResult result = RunPelorin(arguments);
    EXPECT_EQ(result.exit_code, kDone) << result.err;
  }
}

}  // namespace
}  // namespace pelorin
