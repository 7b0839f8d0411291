// The folder in which one fuzzing process keeps all that it writes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/base/files.h"

namespace pelorin::fuzzing {

// Made when first used, it becomes the parent of every temporary folder and the working directory,
// so that a file which an input names cannot land anywhere else. Each run works in a temporary
// folder of its own, and must leave this one empty; it is removed when the process ends.
class PrivateFolder {
 public:
  static void CheckEmpty() {
    static const PrivateFolder folder;
    std::error_code error;
    for (const auto& left : std::filesystem::directory_iterator(folder.path_, error)) {
      std::fprintf(stderr, "A run left %s behind.\n", left.path().c_str());
      std::abort();
    }
  }

 private:
  PrivateFolder() {
    const char* parent = std::getenv("TMPDIR");
    path_ = std::string(parent && *parent ? parent : "/tmp") + "/pelorin-fuzz-XXXXXX";
    if (!mkdtemp(path_.data()) || setenv("VRNTemp", path_.c_str(), 1) != 0 ||
        chdir(path_.c_str()) != 0) {
      std::perror("Cannot make a private folder");
      std::abort();
    }
  }
  ~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::string path_;
};

// Runs `body` with a temporary folder of its own, which the input goes into; once the folder is
// gone, nothing may be left in the private folder.
template <class Body>
void RunInOwnFolder(Body body) {
  PrivateFolder::CheckEmpty();
  {
    const TemporaryDirectory folder;
    body(folder);
  }
  PrivateFolder::CheckEmpty();
}

inline VRNUnicodeString WriteInput(const TemporaryDirectory& folder, std::string_view name,
                                   const std::uint8_t* data, size_t size) {
  const VRNUnicodeString path = folder.PathOf(name);
  WriteWholeFile(path, {reinterpret_cast<const char*>(data), size});
  return path;
}

}  // namespace pelorin::fuzzing
