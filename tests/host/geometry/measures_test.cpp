/*
 * Checks measured areas, lengths, volumes and centroids against values worked out by hand, and
 * checks that damaged shapes are reported as problems. The fixture builds a closed can afresh for
 * each test, which may then spoil or extend it through `shape_` before measuring. Problems are
 * matched by the source number of the item at fault and a piece of their text.
 */
#include "host/geometry/kernel/measures.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <numbers>

#include "host/base/text.h"
#include "host/geometry/checks.h"
#include "host/geometry/kernel/meshing.h"
#include "support/sketch.h"

namespace pelorin::geometry {
namespace {

using std::numbers::pi;
using testing::AllOf;
using testing::DoubleNear;
using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::Optional;

auto IsProblem(InstanceNumber source, const std::string& text) {
  return AllOf(Field(&Problem::source, source), Field(&Problem::text, HasSubstr(text)));
}

// Radius 1, height 0 to 2: each end has area pi, the side 2 * pi * 1 * 2 = 4 * pi, and the volume
// is 2 * pi. Members are initialised in the order declared, so `sketch_` must come first and the
// rings before their faces.
class Can : public testing::Test {
 protected:
  InstanceNumber NumberOf(ItemId item) const { return shape_.LabelOf(item)->source; }

  Sketch sketch_;
  Shape& shape_ = sketch_.shape;
  EdgeId bottom_ = sketch_.AddRing(1, 0);
  EdgeId top_ = sketch_.AddRing(1, 2);
  FaceId side_ = sketch_.AddFace(Cylinder{{}, 1}, {{Along(bottom_)}, {Against(top_)}});
  BodyId body_ = sketch_.AddSolid({sketch_.AddFloor(bottom_, 0), sketch_.AddLid(top_, 2), side_});
};

TEST_F(Can, FaceWithBadValuesIsNamedAndTheOthersSurvive) {
  const SurfaceId surface = shape_[side_].surface;
  shape_.surfaces[surface].geometry = Cylinder{{}, -1};
  // A single matcher demands exactly one problem, so the gap that the side leaves in the shell
  // must not be reported as well.
  const auto names_both = ElementsAre(
      IsProblem(NumberOf(side_), Concat("Face #", NumberOf(side_), " is left out: surface #",
                                        NumberOf(surface), ": its radius")));

  const Measures measures = Measure(shape_);
  EXPECT_THAT(measures.problems, names_both);
  EXPECT_NEAR(measures.area, 2 * pi, 1e-9);
  const ShapeMesh mesh = Mesh(shape_);
  EXPECT_THAT(mesh.problems, names_both);
  EXPECT_EQ(mesh.bodies[body_.value].faces.size(), 2);
}

TEST_F(Can, FaceWhoseEdgesAreElsewhereIsNotMeasured) {
  shape_.surfaces[shape_[side_].surface].geometry = Cylinder{{}, 5};
  EXPECT_THAT(Measure(shape_).problems, ElementsAre(IsProblem(NumberOf(side_), "off its surface")));
}

// The two lids cancel in every direction, so only the volumes by axis tell that the side is gone.
TEST_F(Can, ShellThatLacksAFaceIsNotWhole) {
  // The side was given last to AddSolid, so it is the face dropped here.
  shape_.shells[{0}].faces.pop_back();
  EXPECT_THAT(Measure(shape_).problems,
              ElementsAre(IsProblem(NumberOf(ShellId{0}), "does not close")));
}

TEST_F(Can, LossesOnReadingAreProblemsUnlessTheirBodyIsLeftOut) {
  shape_.bodies[body_].lost = {77};
  sketch_.AddRoot(Solid{{sketch_.AddBox({0, 0, 0}, {1, 2, 3})}});
  EXPECT_THAT(Measure(shape_).problems, ElementsAre(IsProblem(77, "#77")));

  const Measures rest = Measure(shape_, std::array{ItemId(body_)});
  EXPECT_TRUE(rest.IsWhole());
  EXPECT_NEAR(rest.volume, 6, 1e-9);
}

TEST_F(Can, SingleItemsAreMeasuredByTheirIds) {
  ItemMeasurer measurer(shape_);
  EXPECT_THAT(measurer.Area(side_), Optional(DoubleNear(4 * pi, 1e-9)));
  EXPECT_THAT(measurer.Length(top_), Optional(DoubleNear(2 * pi, 1e-9)));
  EXPECT_EQ(measurer.Area(top_), std::nullopt);
  EXPECT_EQ(measurer.Area(FaceId{99}), std::nullopt);
}

TEST_F(Can, MapsThatEachUseTheNextTwiceAreNotWalked) {
  constexpr int kLevels = 40;
  // Each level places all the earlier roots twice, so 40 maps stand for 2^40 cans, too many to
  // visit one by one.
  for (int level = 0; level < kLevels; ++level) {
    const MapId map = sketch_.AddMap(shape_.roots);
    shape_.roots = {sketch_.AddBody(MappedItem{map}),
                    sketch_.AddBody(MappedItem{map, AtHeight(1)})};
  }
  ASSERT_EQ(FindStructuralFault(shape_), std::nullopt);
  EXPECT_EQ(CountPlaced(shape_).solids, uint64_t{1} << kLevels);
  EXPECT_EQ(CountPlaced(shape_).faces, uint64_t{3} << kLevels);
  const Measures measures = Measure(shape_);
  EXPECT_NEAR(std::ldexp(measures.volume, -kLevels), 2 * pi, 1e-9);
  // The second copy sits 1 higher, so each level lifts the centroid by a half: 1 + 40 / 2 = 21.
  // The integer division is exact only while kLevels is even.
  EXPECT_NEAR(measures.centroid.z, 1 + kLevels / 2, 1e-9);
  EXPECT_TRUE(Mesh(shape_).problems.empty());
}

TEST(Curves, ThatEachUseTheNextTwiceAreRefused) {
  Sketch sketch;
  CurveId curve = sketch.AddCurve(Circle{{}, 1});
  for (int level = 0; level < 40; ++level) {
    curve = sketch.AddCurve(CompositeCurve{.segments = {{curve}, {curve}}});
  }
  sketch.AddSet({curve});
  // Unlike with maps, such doubling is a problem here, reported once and under the outermost
  // curve.
  EXPECT_THAT(Measure(sketch.shape).problems,
              ElementsAre(IsProblem(sketch.shape[curve].label.source, "too many times")));
}

}  // namespace
}  // namespace pelorin::geometry
