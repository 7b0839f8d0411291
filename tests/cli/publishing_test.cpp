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
#include <nlohmann/json.hpp>
#include <thread>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/step_builder.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::AnyOf;
using testing::HasSubstr;

// An assembly "top" of two cubes of the given sides, "block" and "pin", each placed `uses` times.
std::string BlockAndPin(double block, double pin, int uses = 1) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  const BuiltProduct parts[] = {file.Part("block", block), file.Part("pin", pin)};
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

// Opens the FIFO for writing once a run holds before publishing (see files.cpp); -1 when none
// does within a minute.
int WaitForTheHeldRun(const std::string& fifo) {
  for (int tries = 0; tries < 6000; ++tries) {
    const int descriptor = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0 || errno != ENXIO) return descriptor;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// The first run chooses its files' names and is held before it publishes them, while a second
// one, whose parts have the same names, converts into the same folder and ends. The first then
// finds its names taken: it takes its whole set back, and the second's files stay as they were.
// Run again, it takes names of its own, and both results reopen whole. A plain name and its
// compressed twin are one name: one run may write plain files and the other compressed ones.
TEST(Publishing, ARunThatChoseItsNamesFirstButPublishesLastLeavesTheOtherRunsFiles) {
  struct Roads {
    std::string extensions[2];  // of the held run and of the other
    std::string mode;
  };
  const Roads roads[] = {
      {{"stp", "stp"}, "2"},   {{"stpx", "stpx"}, "2"}, {{"VRNProduct", "VRNProduct"}, "1"},
      {{"stpZ", "stp"}, "2"},  {{"stp", "stpZ"}, "2"},  {{"stpxZ", "stpx"}, "5"},
      {{"stpx", "stpxZ"}, "5"}};
  const double sides[][2] = {{10, 20}, {30, 40}};
  for (const Roads& road : roads) {
    SCOPED_TRACE(road.extensions[0] + " then " + road.extensions[1] + " mode " + road.mode);
    const Scratch folder;
    VRNCreateDirectory(folder / "out");
    const std::string fifo = folder / "hold";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> commands[2];
    for (int run = 0; run < 2; ++run) {
      const std::string input =
          folder.Write(Concat("in/", run, ".stp"), BlockAndPin(sides[run][0], sides[run][1]));
      commands[run] = {PelorinProgram(),
                       "convert",
                       input,
                       folder / Concat("out/", run, '.', road.extensions[run]),
                       "--assembly-mode",
                       road.mode};
    }
    std::vector<std::string> held = commands[0];
    held.insert(held.begin(), {"env", "PELORIN_TEST_HOLD_BEFORE_PUBLISHING=" + fifo});
    ProgramResult first;
    std::thread slow([&] { first = RunProgram(held); });
    const int hold = WaitForTheHeldRun(fifo);
    EXPECT_GE(hold, 0) << "the first run never came to publish its files";
    const ProgramResult second = RunProgram(commands[1]);
    if (hold >= 0) close(hold);
    slow.join();
    EXPECT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(first.exit_code, 1) << first.err;
    // Of runs side by side, the message names the input of the one that failed, and says why.
    EXPECT_THAT(first.err, HasSubstr("pelorin: error: 0.stp: Cannot write " + folder / "out/"));
    EXPECT_THAT(first.err, AnyOf(HasSubstr(": File exists."),
                                 HasSubstr("a reader would take the one for the other.")));
    EXPECT_THAT(first.err, HasSubstr(". Another run made it meanwhile; run this one again.\n"));
    EXPECT_FALSE(std::filesystem::exists(folder / Concat("out/0.", road.extensions[0])));

    const ProgramResult again = RunProgram(commands[0]);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    std::filesystem::remove_all(folder / "in");
    for (int run = 0; run < 2; ++run) {
      const std::string result = folder / Concat("out/", run, '.', road.extensions[run]);
      const ProgramResult opened = RunPelorin({"open", "--json", "--validate", result});
      ASSERT_EQ(opened.exit_code, 0) << result << '\n' << opened.err;
      const nlohmann::json facts = nlohmann::json::parse(opened.out);
      EXPECT_EQ(facts["totals"]["solids"], 2) << result;
      const double volume = std::pow(sides[run][0], 3) + std::pow(sides[run][1], 3);
      EXPECT_NEAR(facts["totals"]["volume"].get<double>(), volume, volume * 1e-6) << result;
    }
  }
}

}  // namespace
}  // namespace pelorin
