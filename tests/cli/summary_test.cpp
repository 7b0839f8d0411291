// What `pelorin open` prints, as text and as JSON.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/step_builder.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::HasSubstr;
using testing::Not;
using Json = nlohmann::json;

// Each level places the next twice, down to one cube: 2^levels cubes of 6 faces.
std::string Nested(const Scratch& folder, int levels) {
  StepBuilder file;
  BuiltProduct child = file.Part("cube");
  for (int level = 0; level < levels; ++level) {
    const BuiltProduct parent = file.Product(Concat("level", level));
    file.Place(parent, child);
    file.Place(parent, child);
    child = parent;
  }
  return folder.Write(Concat("nested", levels, ".stp"), file.Text());
}

// Counts stop at 2^64 - 1: 2^70 cubes are more than 2^64 - 2, and so are their faces, while 2^40
// cubes are counted to the last.
TEST(OpenSummary, ACountThatStoppedAtTheLargestNumberSaysSo) {
  constexpr std::string_view kMore = "more than 18446744073709551614";
  struct Case {
    int levels;
    std::string solids, faces;
  };
  const std::vector<Case> cases = {
      {40, std::to_string(std::uint64_t{1} << 40), std::to_string(std::uint64_t{6} << 40)},
      {70, std::string(kMore), std::string(kMore)},
  };
  const Scratch folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    const std::string file = Nested(folder, c.levels);
    const ProgramResult text = RunPelorin({"open", file});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("\nsolids       " + c.solids + "\n"));
    EXPECT_THAT(text.out, HasSubstr("\nfaces        " + c.faces + "\n"));
    EXPECT_THAT(text.out, Not(HasSubstr("18446744073709551615")));

    const ProgramResult json = RunPelorin({"open", file, "--json"});
    ASSERT_EQ(json.exit_code, 0) << json.err;
    const Json totals = Json::parse(json.out)["totals"];
    const auto expected = [&](const std::string& count) {
      return count == kMore ? Json(count) : Json(std::stoull(count));
    };
    EXPECT_EQ(totals["solids"], expected(c.solids));
    EXPECT_EQ(totals["faces"], expected(c.faces));
    EXPECT_EQ(totals["triangles"], 0);
  }
}

// A mesh encloses no volume that is measured, so neither the text nor the JSON states one.
TEST(OpenSummary, AMeshAloneHasAreaAndCentroidButNoVolume) {
  const Scratch folder;
  const std::string mesh = folder / "mesh.stp";
  const std::string stand = SourceFile("examples/flywheel_stand.stp");
  const ProgramResult converted = RunPelorin({"convert", stand, mesh, "--shape", "tessellated"});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;

  const ProgramResult text = RunPelorin({"open", mesh, "--validate"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_THAT(text.out, Not(HasSubstr("volume")));
  EXPECT_THAT(text.out, HasSubstr("\narea "));

  const ProgramResult json = RunPelorin({"open", mesh, "--validate", "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const Json totals = Json::parse(json.out)["totals"];
  EXPECT_EQ(totals["solids"], 0);
  EXPECT_GT(totals["triangles"], 0);
  EXPECT_FALSE(totals.contains("volume")) << totals;
  EXPECT_GT(totals["area"], 0);
  EXPECT_EQ(totals["centroid"].size(), 3u);
}

}  // namespace
}  // namespace pelorin
