/*
 * Resolves the paths that tests read and write: third-party data below the folder that
 * PELORIN_TEST_DATA names, repository files below PELORIN_SOURCE_DIR, and a temporary folder for
 * the life of a Scratch object. HasTestData() settles once per process whether the data is there,
 * and the lookups of that data ask it first. An unset or empty variable leads to skipped tests,
 * whereas a folder that lacks a part ends the whole program with status 2.
 */
#include "support/test_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "host/base/environment.h"
#include "host/base/files.h"

namespace pelorin {

namespace fs = std::filesystem;

namespace {

// A folder that lacks some of the test data would fail many tests for one reason: it is said once,
// and the test program stops as one used wrongly does.
void ExpectAllTestDataIn(const fs::path& folder) {
  std::string missing;
  for (const char* part : {"corpus", "express", "xsd", "tools/check_part21.py"}) {
    if (!fs::exists(folder / part)) missing += Concat(missing.empty() ? "" : ", ", part);
  }
  if (missing.empty()) return;
  std::cerr << "PELORIN_TEST_DATA names " << folder.string() << ", which lacks " << missing
            << ": it must hold corpus/, express/, xsd/ and tools/check_part21.py, as the shared"
               " folder does that README.md describes.\n";
  std::exit(2);
}

}  // namespace

bool HasTestData() {
  // The static is initialised by the first call, so the folder is checked once and a later change
  // of the variable does not alter this answer.
  static const bool has = [] {
    const std::string folder = VRNGetEnvValue("PELORIN_TEST_DATA").value_or("");
    if (!folder.empty()) ExpectAllTestDataIn(folder);
    return !folder.empty();
  }();
  return has;
}

namespace {

// Before any test runs, also in a program whose tests ask for no data; not when tests are only
// listed, as the build does.
class TestDataLookup final : public testing::Environment {
 public:
  void SetUp() override { HasTestData(); }
};
// GoogleTest owns a registered environment and deletes it, hence the release().
[[maybe_unused]] testing::Environment* const kTestDataLookup =
    testing::AddGlobalTestEnvironment(std::make_unique<TestDataLookup>().release());

}  // namespace

bool HasTestDataFor(std::string_view check) {
  if (HasTestData()) return true;
  // GTEST_SKIP() contains a return without a value, which a function with a bool result cannot
  // hold. The lambda gives it a void function to leave, and the running test is still marked as
  // skipped.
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
  // mkdtemp() replaces the six X in place, so path_ names the real folder from here on.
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
  // Directory iteration has no specified order, so without sorting the result could not be
  // compared with a fixed list.
  std::ranges::sort(files);
  return files;
}

}  // namespace pelorin
