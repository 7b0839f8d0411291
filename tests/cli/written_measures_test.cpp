// Which files of a Part 21 target carry the measures of what they hold: those that hold a part's
// geometry or the whole assembly, and no file that only names others.
#include <gmock/gmock.h>

#include <set>
#include <string>
#include <utility>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/step_builder.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

// "top" holds the part "plate" and the sub-assembly "sub", which holds the part "pin".
std::string PlateAndSub() {
  StepBuilder file;
  const BuiltProduct top = file.Product("top"), sub = file.Product("sub");
  file.Place(top, file.Part("plate", 20), {.name = "plate.1"});
  file.Place(top, sub, {.name = "sub.1", .in_parent = file.Frame({0, 0, 20})});
  file.Place(sub, file.Part("pin", 5), {.name = "pin.1"});
  return file.Text();
}

// The written Part 21 files that state a geometric validation property.
std::set<std::string> FilesWithMeasures(const Scratch& folder) {
  std::set<std::string> files;
  for (const std::string& file : folder.Files()) {
    if (file.ends_with(".stp") &&
        ReadWholeFile(folder / file).find("'geometric validation property'") != std::string::npos) {
      files.insert(file);
    }
  }
  return files;
}

TEST(WrittenMeasures, OnlyTheFilesThatHoldGeometryOrTheWholeAssemblyCarryMeasures) {
  // Modes 3, 4 and 8 write the parts as native documents, mode 7 writes the root's file alone, and
  // each part's file of mode 9 names the part's native document.
  const std::set<std::string> none, parts = {"pin.stp", "plate.stp"};
  const std::pair<const char*, std::set<std::string>> cases[] = {
      {"1", {"out.stp"}}, {"2", {"out.stp", "pin.stp", "plate.stp"}},
      {"3", none},        {"4", none},
      {"5", parts},       {"6", parts},
      {"7", none},        {"8", none},
      {"9", none},
  };
  for (const auto& [mode, with_measures] : cases) {
    SCOPED_TRACE(std::string("--assembly-mode ") + mode);
    const Scratch in, out;
    const ProgramResult converted =
        RunPelorin({"convert", in.Write("top.stp", PlateAndSub()), out / "out.stp",
                    "--assembly-mode", mode, "--validate"});
    // Mode 7 finds no children's files beside its target, and says so with exit 3.
    EXPECT_EQ(converted.exit_code, std::string_view(mode) == "7" ? 3 : 0) << converted.err;
    EXPECT_EQ(FilesWithMeasures(out), with_measures);
    for (const std::string& file : with_measures) {
      const ProgramResult opened = RunPelorin({"open", out / file, "--validate"});
      EXPECT_EQ(opened.exit_code, 0) << file << ": " << opened.err;
      EXPECT_THAT(opened.out, testing::HasSubstr("validation   passed")) << file;
    }
  }
}

}  // namespace
}  // namespace pelorin
