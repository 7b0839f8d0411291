#include "support/test_files.h"

#include <algorithm>
#include <filesystem>

#include "host/base/environment.h"
#include "host/base/files.h"

namespace pelorin {

namespace fs = std::filesystem;

bool HasTestData() { return !VRNGetEnvValue("PELORIN_TEST_DATA").value_or("").empty(); }

bool HasTestDataFor(std::string_view check) {
  if (HasTestData()) return true;
  [check] { GTEST_SKIP() << "PELORIN_TEST_DATA is not set: " << check << " is left out"; }();
  return false;
}

std::string TestData(std::string_view relative_path) {
  if (!HasTestData()) {
    ADD_FAILURE() << "The test reads " << relative_path
                  << " of the test data without asking for it: REQUIRE_TEST_DATA() or "
                     "HasTestDataFor() skips it, saying why, when PELORIN_TEST_DATA is not set.";
  }
  return VRNMakePath(VRNGetEnvValue("PELORIN_TEST_DATA").value_or(""), relative_path);
}

std::string Corpus(std::string_view name) { return TestData(Concat("corpus/", name)); }

std::string SourceFile(std::string_view relative_path) {
  return VRNMakePath(PELORIN_SOURCE_DIR, relative_path);
}

Scratch::Scratch() : path_(fs::canonical(fs::temp_directory_path()) / "pelorin-test-XXXXXX") {
  if (!mkdtemp(path_.data())) throw VRNError("Cannot make " + path_);
}

Scratch::~Scratch() { fs::remove_all(path_); }

std::string Scratch::operator/(std::string_view name) const { return VRNMakePath(path_, name); }

std::string Scratch::Write(std::string_view name, std::string_view content) const {
  std::string path = *this / name;
  VRNCreateDirectory(VRNSplitPath(path).directory);
  WriteWholeFile(path, content);
  return path;
}

std::vector<std::string> Scratch::Files() const {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    if (!entry.is_directory()) files.push_back(entry.path().lexically_relative(path_));
  }
  std::ranges::sort(files);
  return files;
}

}  // namespace pelorin
