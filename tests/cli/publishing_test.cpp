// A command writes a set of files: a native document and the documents of its parts, or a file for
// each part. The set takes its place whole or not at all, and a second command that writes into
// the same folder keeps what the first one wrote.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/step_builder.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::AllOf;
using testing::AnyOf;
using testing::HasSubstr;

// An assembly "top" of two cubes of the given sides, "block" and "pin" unless named otherwise,
// each placed `uses` times.
std::string BlockAndPin(double block, double pin, int uses = 1,
                        const std::pair<const char*, const char*>& names = {"block", "pin"}) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  const BuiltProduct parts[] = {file.Part(names.first, block), file.Part(names.second, pin)};
  for (int use = 0; use < uses; ++use) {
    for (const BuiltProduct& part : parts) {
      file.Place(top, part,
                 {.name = Concat("i", use), .in_parent = file.Frame({50.0 * use, 0, 0})});
    }
  }
  return file.Text();
}

// Runs pelorin as a process that may write no file larger than `bytes`, as on a disk that is
// nearly full.
ProgramResult RunPelorinWithFileSizeLimit(std::uintmax_t bytes,
                                          const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"sh",
                                      "-c",
                                      "trap '' XFSZ; exec prlimit --fsize=\"$@\"",
                                      "sh",
                                      std::to_string(bytes),
                                      PelorinProgram()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(command);
}

std::uintmax_t SizeOf(const std::string& path) { return std::filesystem::file_size(path); }

// Each road saves the parts first and the assembly's document last. That document, which places
// each part many times, is too large for the limit, but no part is.
TEST(Publishing, ADocumentThatCannotBeWrittenLeavesNoneOfItsPartsBehind) {
  const Scratch folder;
  const std::string assembly = folder.Write("in/top.stp", BlockAndPin(10, 5, 400));
  const std::string base = folder / "base/base.VRNProduct";
  for (const char* name : {"base", "probe"}) VRNCreateDirectory(folder / name);
  ASSERT_EQ(RunPelorin({"convert", folder.Write("in/base.stp", BlockAndPin(1, 1)), base}).exit_code,
            0);
  ASSERT_EQ(RunPelorin({"convert", assembly, folder / "probe/top.VRNProduct"}).exit_code, 0);
  const std::uintmax_t limit = SizeOf(folder / "probe/top.VRNProduct") / 2;
  ASSERT_LT(SizeOf(folder / "probe/block.VRNPart"), limit);

  const std::vector<std::string> roads[] = {
      {"convert", assembly, folder / "out/top.VRNProduct"},
      {"insert", base, assembly, "--output", folder / "out/both.VRNProduct"},
      {"batch", assembly, "--output", folder / "out/batch"},
  };
  for (const std::vector<std::string>& arguments : roads) {
    SCOPED_TRACE(arguments.front());
    std::filesystem::remove_all(folder / "out");
    VRNCreateDirectory(folder / "out");
    const ProgramResult result = RunPelorinWithFileSizeLimit(limit, arguments);
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_THAT(result.err, HasSubstr(Concat("Cannot write ", folder / "out/")));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "out"))
        << testing::PrintToString(folder.Files());
  }
}

struct Road {
  std::string extension;
  std::string mode;
};

// Converts an assembly of two cubes into `folder`/out, then another whose parts have the same
// names but other sides, and opens both results where nothing else is left.
void ConvertTwiceAndReopen(const Road& road) {
  const double sides[][2] = {{10, 20}, {30, 40}};
  const Scratch folder;
  VRNCreateDirectory(folder / "out");
  for (int run = 0; run < 2; ++run) {
    const std::string input =
        folder.Write(Concat("in/", run, ".stp"), BlockAndPin(sides[run][0], sides[run][1]));
    const ProgramResult converted =
        RunPelorin({"convert", input, folder / Concat("out/", run, '.', road.extension),
                    "--assembly-mode", road.mode, "--validate"});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
  }
  std::filesystem::remove_all(folder / "in");
  for (int run = 0; run < 2; ++run) {
    const std::string result = folder / Concat("out/", run, '.', road.extension);
    const ProgramResult opened = RunPelorin({"open", "--json", "--validate", result});
    EXPECT_EQ(opened.exit_code, 0) << result << '\n' << opened.err;
    const nlohmann::json facts = nlohmann::json::parse(opened.out);
    EXPECT_NE(facts["validation"], "failed") << result;
    EXPECT_EQ(facts["totals"]["solids"], 2) << result;
    const double volume = std::pow(sides[run][0], 3) + std::pow(sides[run][1], 3);
    EXPECT_NEAR(facts["totals"]["volume"].get<double>(), volume, volume * 1e-6) << result;
  }
}

// The roads that save native documents for the parts.
TEST(Publishing, ASecondConversionIntoTheSameFolderKeepsTheFirstAndBothReopenWhole) {
  const Road roads[] = {{"VRNProduct", "1"}, {"stp", "3"}, {"stp", "4"}, {"stp", "8"}};
  for (const Road& road : roads) {
    SCOPED_TRACE(road.extension + " mode " + road.mode);
    ConvertTwiceAndReopen(road);
  }
}

// A run that is held before it publishes its files, while another command runs and ends, or the
// user makes a file. Arguments that begin with "@" are paths in the test's folder.
struct Race {
  std::string what;
  std::vector<std::string> held;
  std::vector<std::string> other;  // none: the user writes `taken` meanwhile
  std::string taken;               // a file that the other publishes, which the held run names
  std::string result;              // the other's, which reopens whole
  int held_exit = 1;
  bool again = false;  // the held run, run again, takes names of its own: both results reopen
};

// The whole assembly of two cubes of the given sides, as `result` reopens it.
void ExpectWhole(const std::string& result, const double (&sides)[2]) {
  const ProgramResult opened = RunPelorin({"open", "--json", "--validate", result});
  ASSERT_EQ(opened.exit_code, 0) << result << '\n' << opened.err;
  const nlohmann::json facts = nlohmann::json::parse(opened.out);
  EXPECT_EQ(facts["totals"]["solids"], 2) << result;
  const double volume = std::pow(sides[0], 3) + std::pow(sides[1], 3);
  EXPECT_NEAR(facts["totals"]["volume"].get<double>(), volume, volume * 1e-6) << result;
}

// The held run chose its files' names, or noted that its named target, report or product document
// did not exist, before the other command published a file of that name. The held run then finds
// the name taken: it takes its whole set back with "File exists", and the other's files stay as
// they were. A plain name and its compressed twin are one name: one run may write plain files and
// the other compressed ones.
TEST(Publishing, ARunThatChoseItsNamesFirstButPublishesLastLeavesTheOtherRunsFiles) {
  const std::vector<std::string> two = {"convert", "@in/1.stp", "@out/1.stp", "--assembly-mode",
                                        "2"};
  const Race races[] = {
      {"stp mode 2",
       {"convert", "@in/0.stp", "@out/0.stp", "--assembly-mode", "2"},
       two,
       "out/block.stp",
       "out/1.stp",
       1,
       true},
      {"stpx mode 2",
       {"convert", "@in/0.stp", "@out/0.stpx", "--assembly-mode", "2"},
       {"convert", "@in/1.stp", "@out/1.stpx", "--assembly-mode", "2"},
       "out/block_Rep.stp",
       "out/1.stpx",
       1,
       true},
      {"native",
       {"convert", "@in/0.stp", "@out/0.VRNProduct"},
       {"convert", "@in/1.stp", "@out/1.VRNProduct"},
       "out/block.VRNPart",
       "out/1.VRNProduct",
       1,
       true},
      {"stpZ then stp",
       {"convert", "@in/0.stp", "@out/0.stpZ", "--assembly-mode", "2"},
       two,
       "out/block.stp",
       "out/1.stp",
       1,
       true},
      {"stp then stpZ",
       {"convert", "@in/0.stp", "@out/0.stp", "--assembly-mode", "2"},
       {"convert", "@in/1.stp", "@out/1.stpZ", "--assembly-mode", "2"},
       "out/block.stpZ",
       "out/1.stpZ",
       1,
       true},
      {"stpxZ then stpx",
       {"convert", "@in/0.stp", "@out/0.stpxZ", "--assembly-mode", "5"},
       {"convert", "@in/1.stp", "@out/1.stpx", "--assembly-mode", "5"},
       "out/block.stpx",
       "out/1.stpx",
       1,
       true},
      {"stpx then stpxZ",
       {"convert", "@in/0.stp", "@out/0.stpx", "--assembly-mode", "5"},
       {"convert", "@in/1.stp", "@out/1.stpxZ", "--assembly-mode", "5"},
       "out/block.stpxZ",
       "out/1.stpxZ",
       1,
       true},
      {"named target",
       {"convert", "@in/0.stp", "@out/block.stp"},
       two,
       "out/block.stp",
       "out/1.stp"},
      {"named native target",
       {"convert", "@in/lone.stp", "@out/block.VRNPart"},
       {"convert", "@in/1.stp", "@out/1.VRNProduct"},
       "out/block.VRNPart",
       "out/1.VRNProduct"},
      {"named stpx part",
       {"convert", "@in/0.stp", "@out/block_Rep.stp"},
       {"convert", "@in/1.stp", "@out/1.stpx", "--assembly-mode", "2"},
       "out/block_Rep.stp",
       "out/1.stpx"},
      // The conversion is done, but its report is not.
      {"report",
       {"convert", "@in/0.stp", "@out/0.stp", "--report", "@out/block.stp"},
       two,
       "out/block.stp",
       "out/1.stp",
       3},
      {"batch",
       {"batch", "@bx/A.stp", "--output", "@out"},
       {"batch", "@by/A.stp", "--output", "@out"},
       "out/A.VRNProduct",
       "out/A.VRNProduct"},
      {"the user's file", {"convert", "@in/0.stp", "@out/0.stp"}, {}, "out/0.stp", ""},
  };
  const double sides[][2] = {{10, 20}, {30, 40}};
  for (const Race& race : races) {
    SCOPED_TRACE(race.what);
    const Scratch folder;
    VRNCreateDirectory(folder / "out");
    for (int run = 0; run < 2; ++run) {
      const std::string assembly = BlockAndPin(sides[run][0], sides[run][1]);
      folder.Write(Concat("in/", run, ".stp"), assembly);
      // Of other parts, so that the batches' product documents alone have one name.
      folder.Write(Concat(run == 0 ? "bx" : "by", "/A.stp"),
                   BlockAndPin(sides[run][0], sides[run][1], 1,
                               run == 0 ? std::pair("nut", "washer") : std::pair("bolt", "pin")));
    }
    StepBuilder lone;
    lone.Part("block", sides[0][0]);
    folder.Write("in/lone.stp", lone.Text());
    const auto command = [&](const std::vector<std::string>& arguments) {
      std::vector<std::string> line = {PelorinProgram()};
      for (const std::string& argument : arguments) {
        line.push_back(argument.starts_with('@') ? folder / argument.substr(1) : argument);
      }
      return line;
    };
    const std::string fifo = folder / "hold";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> held = command(race.held);
    held.insert(held.begin(), {"env", "PELORIN_TEST_HOLD_BEFORE_PUBLISHING=" + fifo});
    ProgramResult first;
    std::thread slow([&] { first = RunProgram(held); });
    const int hold = WaitForTheHeldRun(fifo);
    EXPECT_GE(hold, 0) << "the held run never came to publish its files";
    if (race.other.empty()) {
      std::ofstream(folder / race.taken) << "the user's file";
    } else {
      const ProgramResult second = RunProgram(command(race.other));
      EXPECT_EQ(second.exit_code, 0) << second.err;
    }
    const std::optional<FileIdentity> taken = IdentityOf(folder / race.taken);
    const std::optional<FileIdentity> result = IdentityOf(folder / race.result);
    ASSERT_TRUE(taken) << race.taken;
    if (hold >= 0) close(hold);
    slow.join();
    EXPECT_EQ(first.exit_code, race.held_exit) << first.err;
    EXPECT_THAT(first.err, AllOf(HasSubstr(folder / race.taken),
                                 AnyOf(HasSubstr(": File exists."),
                                       HasSubstr("a reader would take the one for the other."))));
    if (race.held_exit == 1) {
      // The message names the input of the run that failed, and says why.
      EXPECT_THAT(first.err,
                  HasSubstr(Concat("pelorin: error: ", VRNSplitPath(race.held[1]).FileName(),
                                   ": Cannot write ", folder / "out/")));
      EXPECT_THAT(first.err, HasSubstr(". Another run made it meanwhile; run this one again.\n"));
    }
    EXPECT_EQ(IdentityOf(folder / race.taken), taken);
    EXPECT_EQ(IdentityOf(folder / race.result), result);
    if (race.other.empty()) {
      EXPECT_EQ(ReadWholeFile(folder / race.taken), "the user's file");
      continue;
    }
    if (race.again) {
      EXPECT_FALSE(std::filesystem::exists(command(race.held)[3]));
      const ProgramResult again = RunProgram(command(race.held));
      EXPECT_EQ(again.exit_code, 0) << again.err;
    }
    std::filesystem::remove_all(folder / "in");
    std::filesystem::remove_all(folder / "bx");
    std::filesystem::remove_all(folder / "by");
    ExpectWhole(folder / race.result, sides[1]);
    if (race.again) ExpectWhole(command(race.held)[3], sides[0]);
  }
}

}  // namespace
}  // namespace pelorin
