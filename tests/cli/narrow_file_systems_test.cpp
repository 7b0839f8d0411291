// A folder on a file system that cannot rename without replacing, nor swap two files (NFS, 9p),
// nor perhaps link them (FAT): runs there write what they write on a local disk, and a run that
// fails, or is taken back, leaves every old file as it was. So does one through FUSE that has
// every means, which swaps files as a local disk does.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "host/base/files.h"
#include "support/narrow_folder.h"
#include "support/programs.h"
#include "support/step_builder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::IsEmpty;

// An assembly "asm" of the cubes "block" and "pin", of the given sides.
std::string Assembly(double block, double pin) {
  StepBuilder file;
  const BuiltProduct top = file.Product("asm");
  file.Place(top, file.Part("block", block), {.name = "b"});
  file.Place(top, file.Part("pin", pin), {.name = "p", .in_parent = file.Frame({50, 0, 0})});
  return file.Text();
}

std::string Cube(double side) {
  StepBuilder file;
  file.Part("cube", side);
  return file.Text();
}

bool IsADraft(const fs::path& path) { return path.filename().string().starts_with(".pelorin-"); }

// The drafts that a run has left below the folder.
std::vector<std::string> Drafts(const std::string& folder) {
  std::vector<std::string> drafts;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (IsADraft(entry.path())) drafts.push_back(entry.path());
  }
  return drafts;
}

// Each file of the folder but the drafts of a run, with its bytes (a compressed file's unpacked)
// less the times of writing and the folder's path, which differ from run to run.
std::map<std::string, std::string> Contents(const std::string& folder) {
  static const std::regex kTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\+\d\d:\d\d)?)");
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || IsADraft(entry.path())) continue;
    const std::string path = entry.path().string();
    const std::string bytes =
        path.ends_with('Z') ? RunProgram({"gzip", "-dc", path}).out : ReadWholeFile(path);
    contents[fs::relative(entry.path(), folder)] =
        ReplaceAll(std::regex_replace(bytes, kTime, "TIME"), folder, "FOLDER");
  }
  return contents;
}

// Names the files that are not in both, or differ.
void ExpectSameFiles(const std::map<std::string, std::string>& files,
                     const std::map<std::string, std::string>& expected) {
  for (const auto& [name, bytes] : files) {
    const auto found = expected.find(name);
    EXPECT_TRUE(found != expected.end()) << name << " should not be there";
    if (found != expected.end()) {
      EXPECT_TRUE(found->second == bytes) << name << " differs";
    }
  }
  for (const auto& [name, bytes] : expected) EXPECT_TRUE(files.contains(name)) << name;
}

// Of each file of the folder, what it is on its file system.
std::map<std::string, std::optional<FileIdentity>> Identities(const std::string& folder) {
  std::map<std::string, std::optional<FileIdentity>> identities;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (IsADraft(entry.path())) continue;
    identities[fs::relative(entry.path(), folder)] = IdentityOf(entry.path().string());
  }
  return identities;
}

// Runs the commands in `folder`, where arguments that begin with "@" are paths; each must exit 0.
void RunIn(const std::string& folder, const std::vector<std::vector<std::string>>& commands,
           const std::vector<std::string>& environment = {}) {
  for (const auto& arguments : commands) {
    std::vector<std::string> line = {"env"};
    line.insert(line.end(), environment.begin(), environment.end());
    line.push_back(PelorinProgram());
    for (const std::string& argument : arguments) {
      line.push_back(argument.starts_with('@') ? VRNMakePath(folder, argument.substr(1))
                                               : argument);
    }
    const ProgramResult result = RunProgram(line);
    ASSERT_EQ(result.exit_code, 0) << testing::PrintToString(arguments) << '\n' << result.err;
  }
}

void WriteInputs(const std::string& folder) {
  std::ofstream(VRNMakePath(folder, "asm.stp")) << Assembly(10, 20);
  std::ofstream(VRNMakePath(folder, "big.stp")) << Assembly(30, 40);
  std::ofstream(VRNMakePath(folder, "part.stp")) << Cube(10);
  std::ofstream(VRNMakePath(folder, "old.stp")) << Cube(5);
  std::ofstream(VRNMakePath(folder, "rep.txt")) << "an old report";
  chmod(VRNMakePath(folder, "part.stp").c_str(), 0640);
}

struct Narrowness {
  const char* what;
  Lacks lacks;
};

const Narrowness kNarrow[] = {
    {"every means, through FUSE", {}},
    {"no rename flags", {.rename_flags = true}},
    {"no rename flags and no hard links", {.rename_flags = true, .hard_links = true}},
};

// In place, into a new file, over another file, sets of files and their reruns, native documents,
// insert, batch, a graphic file and a report: the same files as on the local disk, with the same
// modes, and no draft left.
TEST(NarrowFileSystems, ARunWritesTheFilesThatItWritesOnALocalDisk) {
  const std::vector<std::vector<std::string>> commands = {
      {"convert", "@part.stp", "@part.stp", "--unit", "inch"},
      {"convert", "@asm.stp", "@new.stp"},
      {"convert", "@asm.stp", "@old.stp", "--report", "@rep.txt"},
      {"convert", "@asm.stp", "@set/asm.stp", "--assembly-mode", "2"},
      {"convert", "@big.stp", "@set/asm.stp", "--assembly-mode", "2"},
      {"convert", "@asm.stp", "@set/asm.stpxZ", "--assembly-mode", "5"},
      {"convert", "@asm.stp", "@set/asm.stpZ", "--assembly-mode", "4"},
      {"convert", "@asm.stp", "@native/asm.VRNProduct"},
      {"convert", "@big.stp", "@native/asm.VRNProduct"},
      {"insert", "@native/asm.VRNProduct", "@part.stp", "--output", "@native/both.VRNProduct"},
      {"batch", "@asm.stp", "@big.stp", "--output", "@batch"},
      {"convert", "@asm.stp", "@asm.wvr"},
  };
  const Scratch local;
  fs::create_directories(local / "set");
  fs::create_directories(local / "native");
  WriteInputs(local.Path());
  RunIn(local.Path(), commands);
  const auto expected = Contents(local.Path());
  for (const Narrowness& narrow : kNarrow) {
    SCOPED_TRACE(narrow.what);
    const NarrowFolder folder(narrow.lacks);
    if (!folder.Unavailable().empty()) GTEST_SKIP() << folder.Unavailable();
    fs::create_directories(folder / "set");
    fs::create_directories(folder / "native");
    WriteInputs(folder.Path());
    RunIn(folder.Path(), commands);
    ExpectSameFiles(Contents(folder.Path()), expected);
    EXPECT_THAT(Drafts(folder.Path()), IsEmpty());
    for (const char* file : {"part.stp", "new.stp", "set/pin.stp"}) {
      struct stat here {};
      struct stat there {};
      ASSERT_EQ(stat((folder / file).c_str(), &here), 0);
      ASSERT_EQ(stat((local / file).c_str(), &there), 0);
      EXPECT_EQ(here.st_mode, there.st_mode) << file;
    }
  }
}

// A rerun of a set of files with another schema, which replaces the result and its part files.
// It fails as it publishes, or the user saves the result or appends to a part file while it is
// held before publishing: it exits 1, and every old file is the one that was there, by content
// and identity.
TEST(NarrowFileSystems, ARunThatFailsOrIsTakenBackLeavesEveryOldFileAsItWas) {
  struct Case {
    const char* what;
    std::string fails_once;  // the name whose publishing fails
    bool user_saves = false;
    const char* said;
    bool in_place = false;  // the user writes into a part file, which keeps its identity
  };
  const Case cases[] = {
      {"a part file fails", "pin.stp", false, "Cannot write "},
      {"the result fails", "asm.stp", false, "Cannot write "},
      {"the user saves the result", "", true,
       ": File exists. Another run made it meanwhile; run this one again."},
      {"the user appends to a part file", "", true,
       "set/pin.stp: it was changed after this run chose to replace it; run this one again.", true},
  };
  for (const Narrowness& narrow : kNarrow) {
    for (const Case& test : cases) {
      SCOPED_TRACE(Concat(narrow.what, ": ", test.what));
      const NarrowFolder folder(narrow.lacks);
      if (!folder.Unavailable().empty()) GTEST_SKIP() << folder.Unavailable();
      fs::create_directories(folder / "set");
      WriteInputs(folder.Path());
      RunIn(folder.Path(), {{"convert", "@asm.stp", "@set/asm.stp", "--assembly-mode", "2"}});
      const Scratch local;
      const std::string fifo = local / "hold";
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
      std::vector<std::string> rerun = {
          PelorinProgram(),  "convert", folder / "big.stp", folder / "set/asm.stp",
          "--assembly-mode", "2",       "--schema",         "ap203"};
      if (test.user_saves) {
        rerun.insert(rerun.begin(), {"env", "PELORIN_TEST_HOLD_BEFORE_PUBLISHING=" + fifo});
      }
      if (!test.fails_once.empty()) folder.FailOnce(test.fails_once);
      auto before = Contents(folder / "set");
      auto identities = Identities(folder / "set");
      ProgramResult result;
      std::thread run([&] { result = RunProgram(rerun); });
      if (test.user_saves) {
        int hold = -1;
        for (int tries = 0; tries < 6000 && hold < 0; ++tries) {
          hold = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (hold < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_GE(hold, 0) << "the run never came to publish its files";
        if (test.in_place) {
          std::ofstream(folder / "set/pin.stp", std::ios::app) << "/* the user's */\n";
        } else {
          // As an editor saves: a new file takes the name.
          std::ofstream(folder / "set/saved") << Assembly(1, 2);
          fs::rename(folder / "set/saved", folder / "set/asm.stp");
        }
        before = Contents(folder / "set");
        identities = Identities(folder / "set");
        if (hold >= 0) close(hold);
      }
      run.join();
      EXPECT_EQ(result.exit_code, 1) << result.err;
      EXPECT_THAT(result.err, HasSubstr(test.said));
      ExpectSameFiles(Contents(folder / "set"), before);
      EXPECT_EQ(Identities(folder / "set"), identities);
      EXPECT_THAT(Drafts(folder.Path()), IsEmpty());
    }
  }
}

}  // namespace
}  // namespace pelorin
