// A folder of the test's own on a file system that lacks what some do, through a FUSE pass-through
// of ours (tests/narrow_folder).
#pragma once

#include <sys/types.h>

#include <string>

#include "support/test_files.h"

namespace pelorin {

struct Lacks {
  bool rename_flags = false;   // a rename that must not replace, or that swaps, fails with EINVAL
  bool hard_links = false;     // a hard link fails with EPERM
  bool case_in_names = false;  // a name finds an entry that differs from it in case alone
};

class NarrowFolder {
 public:
  explicit NarrowFolder(Lacks lacks);
  NarrowFolder(const NarrowFolder&) = delete;
  NarrowFolder& operator=(const NarrowFolder&) = delete;
  ~NarrowFolder();

  // Empty when the folder is at hand; else why it is not, for GTEST_SKIP.
  const std::string& Unavailable() const { return unavailable_; }
  const std::string& Path() const { return mount_.Path(); }
  std::string operator/(std::string_view name) const { return mount_ / name; }
  // The next rename or link that gives a file this name, in any folder, fails with EIO.
  void FailOnce(std::string_view file_name) const;
  // Makes the file and its folders through the mount; the result is its path.
  std::string Write(std::string_view name, std::string_view content) const;

 private:
  Scratch source_;
  Scratch mount_;
  pid_t server_ = -1;
  std::string unavailable_;
};

}  // namespace pelorin
