// Where tests find their inputs and put their outputs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

// Skips the test, saying why, when the third-party files are not at hand.
#define REQUIRE_TEST_DATA() \
  if (!::pelorin::HasTestData()) GTEST_SKIP() << "PELORIN_TEST_DATA is not set"

namespace pelorin {

bool HasTestData();
// For a check that needs the third-party files in a test that needs them for nothing else: without
// them, marks the test skipped, saying that the check is left out, and is false. The test goes on
// with its other checks, and one of them that fails still fails it.
bool HasTestDataFor(std::string_view check);
// A file below $PELORIN_TEST_DATA: TestData("express/ap203e1.exp"). Without it, the test fails and
// says that it does not ask for the files.
std::string TestData(std::string_view relative_path);
std::string Corpus(std::string_view name);
// A file of the repository: SourceFile("tests/fixtures/cube.stp").
std::string SourceFile(std::string_view relative_path);

// A folder of the test's own, which the code under test takes for one of the user's.
class Scratch {
 public:
  Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch();

  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const;
  // Makes the file and its folders; the result is its path.
  std::string Write(std::string_view name, std::string_view content) const;
  // Every file below the folder, by its relative path, sorted.
  std::vector<std::string> Files() const;

 private:
  std::string path_;
};

}  // namespace pelorin
