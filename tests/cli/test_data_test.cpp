// A test program that is given a folder of test data lacking what the tests read says so, once,
// and stops as a program used wrongly does, before any test runs.
#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::HasSubstr;
using testing::Not;

// The test that the program runs again, with the folder given: whether it runs is what is checked.
TEST(TestData, AProgramGivenAHollowFolderRunsNoTest) {}

ProgramResult RunThisProgramWith(const std::string& folder) {
  return RunProgram({"env", "PELORIN_TEST_DATA=" + folder,
                     std::filesystem::read_symlink("/proc/self/exe").string(),
                     "--gtest_filter=TestData.AProgramGivenAHollowFolderRunsNoTest"});
}

struct Layout {
  std::vector<std::pair<std::string, std::string>> files;  // name, content
  std::vector<std::string> lacking;
};

// Folders that have the parts' names, and some of the files, but not what the tests read first.
TEST(TestData, AFolderWithTheNamesButNotTheFilesStopsTheProgramNamingWhatItLacks) {
  const std::pair<std::string, std::string> expected{"corpus/expected.json", "{}"},
      long_form{"express/ap242e1.exp", "SCHEMA x; END_SCHEMA;"}, schema{"xsd/bom.xsd", "<x/>"},
      catalog{"xsd/catalog.xml", "<x/>"}, check{"tools/check_part21.py", "print()"};
  const std::vector<Layout> layouts = {
      {{{"corpus/other.stp", ""},
        {"express/README.md", "x"},
        {"xsd/other.xsd", "x"},
        {"tools/check_part21.py", ""}},
       {"corpus/expected.json", "express/*.exp", "xsd/bom.xsd", "xsd/catalog.xml",
        "a tools/check_part21.py that is not empty"}},
      {{expected, long_form, schema, catalog, {"tools/check_part21.py", ""}},
       {"a tools/check_part21.py that is not empty"}},
      {{long_form, schema, catalog, check}, {"corpus/expected.json"}},
      {{expected, schema, catalog, check}, {"express/*.exp"}},
      {{expected, long_form, check}, {"xsd/bom.xsd", "xsd/catalog.xml"}},
  };
  for (const Layout& layout : layouts) {
    const Scratch folder;
    for (const auto& [name, content] : layout.files) folder.Write(name, content);
    const ProgramResult result = RunThisProgramWith(folder.Path());
    std::string lacking;
    for (const std::string& part : layout.lacking) lacking += (lacking.empty() ? "" : ", ") + part;
    SCOPED_TRACE(lacking);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_THAT(result.err, HasSubstr("which lacks " + lacking + ": it must hold"));
    EXPECT_THAT(result.out, Not(HasSubstr("[ RUN      ]")));
  }
}

TEST(TestData, AFolderWithEveryFileTheTestsReadFirstRunsTheTests) {
  const Scratch folder;
  for (const char* name : {"corpus/expected.json", "express/ap242e1.exp", "xsd/bom.xsd",
                           "xsd/catalog.xml", "tools/check_part21.py"}) {
    folder.Write(name, "x");
  }
  const ProgramResult result = RunThisProgramWith(folder.Path());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_THAT(result.out, HasSubstr("[       OK ] TestData.AProgramGivenAHollowFolderRunsNoTest"));
}

}  // namespace
}  // namespace pelorin
