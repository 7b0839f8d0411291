// What a published file is: a report into a stream is written into it, a file keeps who may read
// it, runs into one folder take turns, and a run held for a test still hears the user.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

std::string Cube(const std::string& name, double side) {
  StepBuilder file;
  file.Part(name, side);
  return file.Text();
}

// An assembly "top" of one cube "p0" of the given side, placed once.
std::string OnePart(double side) {
  StepBuilder file;
  file.Place(file.Product("top"), file.Part("p0", side), {.name = "i0"});
  return file.Text();
}

// The command through a shell, which may redirect its streams.
ProgramResult Shell(const std::string& script, const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> command = {"sh", "-c", script, "sh", PelorinProgram()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(command);
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

// Starts the command, its messages unseen.
pid_t Spawn(std::vector<std::string> words) {
  std::vector<char*> arguments;
  arguments.reserve(words.size() + 1);
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t process = -1;
  EXPECT_EQ(posix_spawnp(&process, arguments[0], &quiet, nullptr, arguments.data(), environ), 0);
  posix_spawn_file_actions_destroy(&quiet);
  return process;
}

// The report goes where the stream goes: into the file that a descriptor was opened on, or to the
// reader of a FIFO; the device and the link that lead there stay as they were. The system's own
// links are reached through one of the test's, so that a fault replaces that one alone.
TEST(PublishedFiles, AReportIntoAStreamIsWrittenWhereItIs) {
  const Scratch folder;
  const std::string input = folder.Write("nut.stp", Cube("nut", 10));
  ASSERT_EQ(symlink("/dev/stderr", (folder / "to_stderr").c_str()), 0);
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string script;  // $1 is pelorin, $2 the input, $3 the target
  };
  const Case cases[] = {
      {"/dev/fd/3", R"("$1" convert "$2" "$3" --report /dev/fd/3 3>)" + folder / "seen"},
      {"a link to /dev/stderr",
       R"("$1" convert "$2" "$3" --report )" + folder / "to_stderr 2>" + folder / "seen"},
      {"a socket as /dev/stdout",
       Concat(R"(python3 -c 'import socket, subprocess, sys
ours, theirs = socket.socketpair()
run = subprocess.Popen(sys.argv[1:], stdout=theirs)
theirs.close()
open(")",
              folder / "seen", R"(", "wb").write(b"".join(iter(lambda: ours.recv(65536), b"")))
sys.exit(run.wait())' "$1" convert "$2" "$3" --report /dev/stdout)")},
      // The shell holds the FIFO open too, so that its reader ends even when nothing writes.
      {"a FIFO", Concat("cat ", folder / "fifo", " >", folder / "seen", " & exec 3<>",
                        folder / "fifo", R"(; "$1" convert "$2" "$3" --report )", folder / "fifo",
                        "; s=$?; exec 3>&-; wait; exit $s")},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    fs::remove(folder / "seen");
    const ProgramResult result = Shell(test.script, {input, folder / "out.stp"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(ReadWholeFile(folder / "seen"), HasSubstr("STEP import of " + input));
  }
  EXPECT_TRUE(S_ISLNK(ModeOf("/dev/stderr")));
  EXPECT_TRUE(S_ISFIFO(ModeOf(folder / "fifo")));
  const std::optional<FileIdentity> null = IdentityOf("/dev/null");
  const ProgramResult into_null =
      RunPelorin({"convert", input, folder / "out.stp", "--report", "/dev/null"});
  EXPECT_EQ(into_null.exit_code, 0) << into_null.err;
  EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
  EXPECT_EQ(IdentityOf("/dev/null"), null);
  EXPECT_THAT(folder.Files(), Not(testing::Contains(testing::StartsWith(".pelorin-"))));
}

// A report that cannot go where its stream goes fails the run at once, saying why.
TEST(PublishedFiles, AReportIntoAStreamThatCannotTakeItSaysWhy) {
  const Scratch folder;
  const std::string input = folder.Write("nut.stp", Cube("nut", 10));
  ASSERT_EQ(mkfifo((folder / "unread").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/fd/7", (folder / "fd7").c_str()), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"unread", ": it is a FIFO that nobody reads."},
      {"fd7", ": it names a descriptor that is not open."},
  };
  for (const auto& [report, said] : cases) {
    const ProgramResult result =
        RunPelorin({"convert", input, folder / "out.stp", "--report", folder / report});
    EXPECT_EQ(result.exit_code, 1) << report;
    EXPECT_THAT(result.err, HasSubstr("Cannot write " + folder / report + said));
    EXPECT_FALSE(fs::exists(folder / "out.stp")) << report;
  }
}

// A target is one or more files, which take their places whole: never a stream.
TEST(PublishedFiles, ATargetThatNamesAStreamIsWrongUsage) {
  const Scratch folder;
  const std::string input = folder.Write("nut.stp", Cube("nut", 10));
  ASSERT_EQ(mkfifo((folder / "fifo.stp").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/null", (folder / "null.stp").c_str()), 0);
  ASSERT_EQ(symlink("/dev/stdout", (folder / "out.stp").c_str()), 0);
  for (const char* target : {"fifo.stp", "null.stp", "out.stp"}) {
    const ProgramResult result = RunPelorin({"convert", input, folder / target});
    EXPECT_EQ(result.exit_code, 2) << target << '\n' << result.err;
    EXPECT_THAT(result.err, HasSubstr(folder / target + " is not written: it is a device"));
  }
  EXPECT_TRUE(S_ISFIFO(ModeOf(folder / "fifo.stp")));
  EXPECT_TRUE(S_ISLNK(ModeOf(folder / "null.stp")));
  ASSERT_EQ(symlink("/dev/fd/7", (folder / "fd7.stp").c_str()), 0);
  const ProgramResult closed = RunPelorin({"convert", input, folder / "fd7.stp"});
  EXPECT_EQ(closed.exit_code, 2) << closed.err;
  EXPECT_THAT(closed.err, HasSubstr(folder / "fd7.stp" + " is not written: it names a descriptor "
                                                         "that is not open"));
}

// A rewritten file keeps its mode, and its owner and group when root rewrites another user's; a
// new one takes the mode that the umask gives. While the run holds before publishing, each draft
// already has the mode that it is published with.
TEST(PublishedFiles, AFileKeepsWhoMayReadIt) {
  const Scratch folder;
  const std::string input = folder.Write("in.stp", OnePart(10));
  const std::string secret = folder.Write("secret.stp", Cube("secret", 5));
  const std::string mine = folder.Write("own.stp", Cube("own", 5));
  chmod(secret.c_str(), 0600);
  chmod(mine.c_str(), 0604);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(mine.c_str(), 65534, 65534), 0);
  }
  const std::string fifo = folder / "hold";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string umask = "umask 027; exec env PELORIN_TEST_HOLD_BEFORE_PUBLISHING=" + fifo +
                            R"( "$1" convert "$2" "$3" --assembly-mode 2)";
  for (const std::string& target : {secret, mine, folder / "new.stp"}) {
    SCOPED_TRACE(target);
    ProgramResult result;
    std::thread run([&] { result = Shell(umask, {input, target}); });
    const int hold = WaitForTheHeldRun(fifo);
    EXPECT_GE(hold, 0) << "the run never came to publish its files";
    for (const std::string& file : folder.Files()) {
      if (!file.starts_with(".pelorin-")) continue;
      const mode_t kept = target == secret ? 0600 : target == mine ? 0604 : 0640;
      EXPECT_THAT(ModeOf(folder / file) & 0777, testing::AnyOf(0640, kept)) << file;
    }
    if (hold >= 0) close(hold);
    run.join();
    EXPECT_EQ(result.exit_code, 0) << result.err;
  }
  EXPECT_EQ(ModeOf(secret) & 0777, 0600);
  EXPECT_EQ(ModeOf(mine) & 0777, 0604);
  EXPECT_EQ(ModeOf(folder / "new.stp") & 0777, 0640);
  EXPECT_EQ(ModeOf(folder / "p0.stp") & 0777, 0640);
  if (!root) GTEST_SKIP() << "the owner is kept only for root, which this test is not";
  struct stat status {};
  ASSERT_EQ(stat(mine.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534);
  EXPECT_EQ(status.st_gid, 65534);
}

// A user who may write another's file, but not give it away, keeps its group where they are in
// it; a group that cannot be kept gives the user's own no more than others had, and both are said.
TEST(PublishedFiles, AFileThatCannotKeepItsOwnerOrGroupSaysSo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
  const Scratch folder;
  chmod(folder.Path().c_str(), 0777);
  const std::string input = folder.Write("in.stp", Cube("in", 10));
  chmod(input.c_str(), 0644);
  struct Case {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    uid_t kept_owner;
    gid_t kept_group;
    mode_t kept_mode;
    const char* said;
  };
  // The user is 65533, of group 65533 and also of 65532; each file is one that they may write.
  const Case cases[] = {
      {"theirs_in_my_group.stp", 65530, 65532, 0660, 65533, 65532, 0660,
       " now belongs to this user: its owner could not be kept (Operation not permitted); its "
       "group is kept."},
      {"mine_in_another_group.stp", 65533, 65531, 0640, 65533, 65533, 0600,
       " now belongs to this user's group: its group could not be kept (Operation not "
       "permitted), so that group may do no more with it than others could."},
      {"theirs.stp", 65530, 65531, 0676, 65533, 65533, 0666,
       " now belongs to this user and this user's group: its owner and group could not be kept "
       "(Operation not permitted), so that group may do no more with it than others could."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = folder.Write(c.name, Cube("old", 5));
    ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    const ProgramResult result =
        RunProgram({"setpriv", "--reuid=65533", "--regid=65533", "--groups=65532", PelorinProgram(),
                    "convert", input, target});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr(target + c.said));
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, c.kept_owner);
    EXPECT_EQ(status.st_gid, c.kept_group);
    EXPECT_EQ(status.st_mode & 0777, c.kept_mode);
  }
}

// The hold is for a FIFO alone, and a run that it holds stops at the first signal, leaving
// nothing behind.
TEST(PublishedFiles, TheTestHoldCannotHangARun) {
  const Scratch folder;
  const std::string input = folder.Write("in.stp", OnePart(10));
  const ProgramResult ignored =
      RunProgram({"timeout", "20", "env", "PELORIN_TEST_HOLD_BEFORE_PUBLISHING=/dev/zero",
                  PelorinProgram(), "convert", input, folder / "a.stp"});
  EXPECT_EQ(ignored.exit_code, 0) << ignored.err;

  const std::string fifo = folder / "hold";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> before = folder.Files();
  const pid_t run = Spawn({"env", "PELORIN_TEST_HOLD_BEFORE_PUBLISHING=" + fifo, PelorinProgram(),
                           "convert", input, folder / "b.stp", "--assembly-mode", "2"});
  const int hold = WaitForTheHeldRun(fifo);
  ASSERT_GE(hold, 0) << "the run never came to publish its files";
  const auto signalled = std::chrono::steady_clock::now();
  kill(run, SIGTERM);
  int status = 0;
  while (waitpid(run, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - signalled > std::chrono::seconds(5)) {
      ADD_FAILURE() << "the held run did not stop";
      kill(run, SIGKILL);
      waitpid(run, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(hold);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(folder.Files(), before);
}

// Two runs that write "R.stp" and "S.stpZ" into one folder, each with a part "p0", publish at one
// instant: a reader would take "p0.stp" for "p0.stpZ", so one of them takes its set back, and the
// other's result is whole.
TEST(PublishedFiles, TwoRunsThatPublishTwinsAtOneInstantLeaveOneResultWhole) {
  for (int trial = 0; trial < 5; ++trial) {
    SCOPED_TRACE(trial);
    const Scratch folder;
    const std::string fifo = folder / "hold";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string targets[] = {folder / "out/R.stp", folder / "out/S.stpZ"};
    const double sides[] = {10, 20};
    ProgramResult results[2];
    std::vector<std::thread> runs;
    for (int run = 0; run < 2; ++run) {
      const std::string input = folder.Write(Concat("in/", run, ".stp"), OnePart(sides[run]));
      VRNCreateDirectory(folder / "out");
      runs.emplace_back([&, run, input] {
        results[run] =
            RunProgram({"env", "PELORIN_TEST_HOLD_BEFORE_PUBLISHING=" + fifo, PelorinProgram(),
                        "convert", input, targets[run], "--assembly-mode", "2"});
      });
    }
    // A writer finds the FIFO open once one run holds: the other has come too once its drafts, a
    // result and a part for each run, are there.
    const auto drafts = [&] {
      return std::ranges::count_if(
          folder.Files(), [](const auto& file) { return file.starts_with("out/.pelorin-"); });
    };
    for (int tries = 0; tries < 6000 && drafts() < 4; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int hold = WaitForTheHeldRun(fifo);
    ASSERT_GE(hold, 0);
    close(hold);
    for (std::thread& run : runs) run.join();
    const int failed = results[0].exit_code == 0 ? 1 : 0;
    EXPECT_EQ(results[1 - failed].exit_code, 0) << results[1 - failed].err;
    EXPECT_EQ(results[failed].exit_code, 1) << results[failed].err;
    EXPECT_THAT(results[failed].err,
                HasSubstr("Another run made it meanwhile; run this one again."));
    EXPECT_FALSE(fs::exists(targets[failed]));
    fs::remove_all(folder / "in");
    const ProgramResult opened = RunPelorin({"open", "--json", "--validate", targets[1 - failed]});
    ASSERT_EQ(opened.exit_code, 0) << opened.err;
    const double volume = std::pow(sides[1 - failed], 3);
    EXPECT_NEAR(nlohmann::json::parse(opened.out)["totals"]["volume"].get<double>(), volume,
                volume * 1e-6);
  }
}

}  // namespace
}  // namespace pelorin
