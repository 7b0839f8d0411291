/*
 * Shows one scratch folder through another by a FUSE server in a child process, and takes the
 * mount down with the object. The constructor either leaves the mount up or puts a reason in
 * unavailable_, so callers ask Unavailable() before they use the folder. server_ is the child's
 * pid, or -1 when there is no child to reap.
 */
#include "support/narrow_folder.h"

#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "host/base/text.h"

namespace pelorin {
namespace {

dev_t DeviceOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_dev : 0;
}

}  // namespace

NarrowFolder::NarrowFolder(Lacks lacks) {
#ifndef PELORIN_NARROW_FOLDER
  unavailable_ = "FUSE's library (libfuse3-dev) was missing when the tests were built";
  static_cast<void>(lacks);
#else
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    unavailable_ = "/dev/fuse cannot be opened here";
    return;
  }
  std::vector<std::string> words = {PELORIN_NARROW_FOLDER, source_.Path(), mount_.Path()};
  if (lacks.rename_flags) words.emplace_back("--no-rename-flags");
  if (lacks.hard_links) words.emplace_back("--no-hard-links");
  if (lacks.case_in_names) words.emplace_back("--ignore-case");
  // The pointers lead into `words`, which must stay unchanged until the spawn; posix_spawn wants a
  // null at the end.
  std::vector<char*> arguments;
  arguments.reserve(words.size() + 1);
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  if (posix_spawn(&server_, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
    unavailable_ = Concat("cannot start ", arguments[0]);
    server_ = -1;
    return;
  }
  const dev_t below = DeviceOf(source_.Path());
  for (int tries = 0; tries < 1000; ++tries) {
    // The mount counts as up once its device number differs from the source folder's.
    if (DeviceOf(mount_.Path()) != below) return;
    int status = 0;
    if (waitpid(server_, &status, WNOHANG) == server_) {
      // waitpid has already reaped the server, so the destructor must not signal or await this
      // pid, which the system may reuse.
      server_ = -1;
      unavailable_ = "a FUSE file system cannot be mounted here";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  unavailable_ = "the FUSE file system did not come up within ten seconds";
#endif
}

NarrowFolder::~NarrowFolder() {
  if (server_ < 0) return;
  // A detached unmount works even with files open below it. The signal ends the server where there
  // is nothing to unmount.
  if (umount2(mount_.Path().c_str(), MNT_DETACH) != 0) kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
}

void NarrowFolder::FailOnce(std::string_view file_name) const {
  // The temporary stream closes at the end of the statement, so the name is written on return.
  std::ofstream(*this / ".fail-once") << file_name;
}

std::string NarrowFolder::Write(std::string_view name, std::string_view content) const {
  const std::filesystem::path path = *this / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

}  // namespace pelorin
