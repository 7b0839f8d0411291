// The single parts of the corpus, against the totals that another program measured.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/base/files.h"
#include "host/document/document.h"
#include "host/step/brep/sketch.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

class CorpusPart : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // Has to come before the first corpus file is opened.
    REQUIRE_TEST_DATA();
    const std::string name = Concat(GetParam(), ".stp");
    // Unlike the index operator, at() throws when expected.json has no entry for the part.
    expected_ = nlohmann::json::parse(ReadWholeFile(Corpus("expected.json"))).at(name);
    part_ = ReadPart(ReadFile(Corpus(name)));
  }

  // A missing part ends this function but not the test that calls it.
  void ExpectTotals(const ExactPart* part) const {
    ASSERT_TRUE(part);
    const geometry::Measures& measures = part->Measured();
    for (const auto& problem : measures.problems) ADD_FAILURE() << problem.text;
    EXPECT_EQ(geometry::CountPlaced(part->shape).solids, expected_["solids"]);
    // Comparing the ratio with 1 makes the tolerance relative: a thousandth of the total, whatever
    // the part's size. The centroid below has an absolute tolerance instead, as its coordinates
    // may be near 0.
    EXPECT_NEAR(measures.volume / expected_["volume"].get<double>(), 1, 1e-3);
    EXPECT_NEAR(measures.area / expected_["area"].get<double>(), 1, 1e-3);
    const std::vector<double> centroid = expected_["centroid"];
    EXPECT_LT(Distance(measures.centroid, {centroid[0], centroid[1], centroid[2]}), 0.05);
  }

  nlohmann::json expected_;
  std::shared_ptr<const ExactPart> part_;
  Scratch scratch_;
};

TEST_P(CorpusPart, MeasuresAsExpected) { ExpectTotals(part_.get()); }

// Converts twice in a row. The first file must still measure as the original does, and the second
// must repeat the first one's data, so that rounding does not build up from one conversion to the
// next.
TEST_P(CorpusPart, IsWrittenInInchesWithoutLossOrDrift) {
  const std::string first = scratch_ / "first.stp";
  const std::string second = scratch_ / "second.stp";
  WritePart(part_, first, StepEdition::kAp242, OutputUnit::kInch);
  EXPECT_EQ(Part21Findings(first, "ap242e1"), "");
  const auto again = ReadPart(ReadFile(first));
  ExpectTotals(again.get());
  WritePart(again, second, StepEdition::kAp242, OutputUnit::kInch);
  // Compared outside EXPECT_EQ, which would print both files' whole data on failure.
  EXPECT_TRUE(WrittenData(*ReadFile(first).model) == WrittenData(*ReadFile(second).model));
}

TEST_P(CorpusPart, SurvivesANativeFile) {
  const std::string path = scratch_ / "part.VRNPart";
  VRNDocument_var document = VRNDocumentServices::New(kPartType);
  document->content.exact = part_;
  VRNDocumentServices::SaveAs(*document, path);
  // Gives up this test's hold on the saved document before the file is opened again.
  document = nullptr;
  const auto loaded = VRNDocumentServices::OpenDocument(path)->content.exact;
  // A different object shows that the geometry came from the file and not from the part still in
  // memory.
  ASSERT_NE(loaded, part_);
  ExpectTotals(loaded.get());
  EXPECT_TRUE(loaded->presentation == part_->presentation);
}

// The last argument makes the file name part of the test's name, so it may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, CorpusPart,
                         testing::Values("cube_hole_ap214", "finger_shell_ap242", "gimbal_ap242",
                                         "handle_ap242", "motor_holder_ap214", "nut_ap203",
                                         "pmi_block_ap214", "pmi_block_ap242", "screw_ap214",
                                         "servo_ap242", "three_bodies_ap214"),
                         [](const auto& file) { return file.param; });

}  // namespace
}  // namespace pelorin
