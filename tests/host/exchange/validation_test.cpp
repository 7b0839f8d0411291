/*
 * Compares measured properties with stated ones and checks the verdict: none where nothing is
 * stated, passed where all stated values agree, failed as soon as one does not. Exact properties
 * are compared within tolerances, facet and segment counts of meshes exactly. The last test
 * follows such verdicts through message calls into the journal, where one failure decides the
 * whole conversion.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "host/exchange/report.h"
#include "host/exchange/validation_report.h"
#include "support/journal_texts.h"
#include "support/settings.h"

namespace pelorin {
namespace {

using enum ValidationStatus;
using testing::HasSubstr;

// From the origin to (100, 100, 100), so 0.1 % of its diagonal is 0.173.
const VRNDXGvp kCube{
    .volume = 1e6, .area = 6e4, .centroid = {{50, 50, 50}}, .box = {{0, 0, 0}, {100, 100, 100}}};
// A surface keeps its area and centroid in the shell fields and has zero volume and solid area,
// yet a file may state them as plain area and centroid.
const VRNDXGvp kSheet{.volume = 0,
                      .area = 0,
                      .shell_area = 1e4,
                      .shell_centroid = {{50, 50, 0}},
                      .box = {{0, 0, 0}, {100, 100, 0}}};

TEST(GeometricProperties, SumWeightsEachCentroidByItsOwnAmount) {
  VRNDXGvp sum;
  // Volume weights the centroid: (1 * 0 + 3 * 8) / 4 = 6. Length weights the wire centroid: (3 * 4
  // + 1 * 0) / 4 = 3. The entry of zero volume must not pull the sum towards 99.
  sum +=
      {.volume = 1, .area = 6, .centroid = {{0, 0, 0}}, .length = 3, .wire_centroid = {{4, 0, 0}}};
  sum += {.volume = 0, .centroid = {{99, 99, 99}}};
  sum +=
      {.volume = 3, .area = 1, .centroid = {{8, 0, 0}}, .length = 1, .wire_centroid = {{0, 0, 0}}};
  EXPECT_EQ(sum, (VRNDXGvp{.volume = 4,
                           .area = 7,
                           .centroid = {{6, 0, 0}},
                           .length = 4,
                           .wire_centroid = {{3, 0, 0}}}));
}

TEST(GeometricProperties, PlacementMovesCentroidAndBox) {
  // A quarter turn about z takes (50, 50, 50) to (-50, 50, 50), and the shift of 10 then gives x =
  // -40.
  const VRNDXGvp moved = kCube.Moved({{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {10, 0, 0}});
  EXPECT_EQ(moved.centroid, (VRNMathPoint{-40, 50, 50}));
  EXPECT_EQ(moved.box, (VRNMathBox{{-90, 0, 0}, {10, 100, 100}}));
  EXPECT_EQ(moved.volume, kCube.volume);
  EXPECT_FALSE(moved.shell_centroid);
}

TEST(GeometricProperties, EveryStatedValueIsComparedAndNoOther) {
  // An amount stated as zero is still stated, and so is compared. A NaN measure must fail although
  // every ordered comparison with NaN is false.
  const struct {
    const char* what;
    VRNDXGvp measured;
    VRNDXGvp stated;
    ValidationStatus status;
  } cases[] = {
      {"nothing stated", kCube, {}, kNone},
      {"volume within 0.5 %", kCube, {.volume = 1.004e6}, kPassed},
      {"volume beyond", kCube, {.volume = 1.006e6, .area = 6e4}, kFailed},
      {"area beyond", kCube, {.volume = 1e6, .area = 5.96e4}, kFailed},
      {"volume stated as zero", kCube, {.volume = 0}, kFailed},
      {"huge volume", kCube, {.volume = 1e308}, kFailed},
      {"centroid within", kCube, {.centroid = {{50.17, 50, 50}}}, kPassed},
      {"centroid beyond", kCube, {.centroid = {{50.18, 50, 50}}}, kFailed},
      {"centroid far away", kCube, {.centroid = {{1e308, -1e308, 0}}}, kFailed},
      {"lost solid", {}, {.centroid = {{0, 0, 0}}}, kFailed},
      {"lost curves", kCube, {.length = 5}, kFailed},
      {"failed measure", {.volume = NAN}, {.volume = 1}, kFailed},
      {"surface as a whole part", kSheet, {.area = 1e4, .centroid = {{50, 50, 0}}}, kPassed},
      {"surface without volume, moved", kSheet, {.volume = 0, .centroid = {{0, 0, 0}}}, kFailed},
      {"surface where a solid was", kSheet, {.volume = 5, .area = 1e4}, kFailed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.measured.Equivalent(c.stated).Status(), c.status) << c.what;
}

TEST(GeometricProperties, TolerancesAreSettings) {
  const TestSettings settings;
  settings.validation.tolerances.measure_percent = 20;
  EXPECT_EQ(kCube.Equivalent({.volume = 1.1e6}).Status(), kPassed);
}

TEST(TessellatedProperties, CountsMustBeEqualAndTheBoxNear) {
  const VRNDXTvp mesh{.facets = 1000, .area = 6e4, .centroid = kCube.centroid, .box = kCube.box};
  EXPECT_EQ(mesh.Compare(mesh, "mesh"), kPassed);
  EXPECT_EQ(mesh.Compare({}, "mesh"), kNone);
  // One facet in a thousand is only 0.1 %, but counts have no tolerance.
  EXPECT_EQ(mesh.Compare({.facets = 1001}, "mesh"), kFailed);
  EXPECT_EQ(mesh.Compare({.segments = 1}, "mesh"), kFailed);
  EXPECT_EQ(mesh.Compare({.box = {{1, 0, 0}, {101, 100, 100}}}, "mesh"), kFailed);
}

TEST(ValidationReport, OneFailedCheckFailsTheConversionAndNamesItsSubject) {
  Journal journal;
  {
    const VRNReport report(Direction::kImport, "a.stp");
    PutMsgCheckProperties("washer", kCube.Equivalent({}));
    EXPECT_EQ(journal.validation, kNone);
    // The deviation is taken relative to the stated value: 0.25e6 / 1.25e6 = 20 %, not 25 %.
    PutMsgCheckProperties("bolt", kCube.Equivalent({.volume = 1.25e6}));
    PutMsgCheckProperties("nut", kCube.Equivalent(kCube));
  }
  // The nut passes after the bolt has failed and must not reset the verdict; the washer, with
  // nothing stated, is not counted at all.
  EXPECT_EQ(journal.validation, kFailed);
  EXPECT_THAT(MessageTexts(journal, "VRNStepMsg.ValidationFailed"),
              testing::ElementsAre(HasSubstr("bolt")));
  EXPECT_THAT(journal.report, HasSubstr("GVP: 1 passed, 1 failed"));
  EXPECT_THAT(journal.report, HasSubstr("Volume: 20 % in bolt"));
}

}  // namespace
}  // namespace pelorin
