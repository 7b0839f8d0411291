// A part whose file is missing is marked where the user looks: in the tree and in the JSON.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

// The bracket assembly is written so that each part has a file of its own; the nut's is deleted.
TEST(MissingFile, IsMarkedInTheTreeAndTheJsonOnEveryRoad) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  for (const auto& [target, mode, nut] :
       {std::tuple{"step/a.stp", "2", "step/nut.stp"},
        std::tuple{"native/a.VRNProduct", "1", "native/nut.VRNPart"}}) {
    SCOPED_TRACE(target);
    VRNCreateDirectory(VRNSplitPath(folder / target).directory);
    ASSERT_EQ(RunPelorin({"convert", Corpus("bracket_assembly_ap214.stp"), folder / target,
                          "--assembly-mode", mode})
                  .exit_code,
              0);
    ASSERT_EQ(VRNDeleteFile(folder / nut), S_OK);

    const ProgramResult tree = RunPelorin({"open", folder / target});
    EXPECT_EQ(tree.exit_code, 3);
    // The rod assembly holds two nuts and a rod; only the nuts are missing.
    EXPECT_THAT(tree.out, ContainsRegex("nut[^\n]*, missing\n"));
    EXPECT_THAT(tree.out, Not(ContainsRegex("rod[^\n]*, missing")));

    const ProgramResult json = RunPelorin({"open", folder / target, "--json"});
    EXPECT_EQ(json.exit_code, 3);
    const nlohmann::json summary = nlohmann::json::parse(json.out);
    int missing = 0;
    for (const auto& product : summary["products"]) {
      if (!product.contains("missing_file")) continue;
      ++missing;
      EXPECT_THAT(product["missing_file"].get<std::string>(), HasSubstr(nut));
    }
    EXPECT_GE(missing, 1) << json.out;
  }
}

}  // namespace
}  // namespace pelorin
