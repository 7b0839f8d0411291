/*
 * Feeds broken shapes and values to the checks that guard the kernel and matches a word of the
 * fault each one reports. Structural cases damage a sound box, while value cases build a single
 * faulty curve. The final test covers the integer form of item ids and the lookup of labels
 * through them.
 */
#include "host/geometry/checks.h"

#include <gmock/gmock.h>

#include <functional>
#include <limits>

#include "support/sketch.h"

namespace pelorin::geometry {
namespace {

using testing::HasSubstr;

TEST(Structure, DamageIsFound) {
  const std::vector<std::pair<std::function<void(Sketch&)>, const char*>> cases = {
      {[](Sketch& s) { s.shape.roots.push_back({7}); }, "out of range"},
      {[](Sketch& s) { s.shape.edges[{0}].curve = {}; }, "out of range"},
      {[](Sketch& s) { s.shape.faces[{0}].surface = {}; }, "out of range"},
      {[](Sketch& s) { s.shape.faces[{0}].label.name = {0}; }, "out of range"},
      {[](Sketch& s) { s.shape.shells[{0}].kind = static_cast<ShellKind>(3); }, "out of range"},
      {[](Sketch& s) {
         s.AddSurface(BSplineSurface{.v_count = 2, .poles = {{}, {}, {}}});
       },
       "poles"},
      {[](Sketch& s) {
         // The id is read before the surface is added, so it is the one that the extrusion itself
         // will get: the extrusion rests on a curve that lies on the extrusion.
         s.AddSurface(Extrusion{s.AddCurve(PCurve{{s.shape.surfaces.size()}, {0}})});
       },
       "cycle"},
      {[](Sketch& s) { s.AddRoot(MappedItem{s.AddMap({{s.shape.bodies.size()}})}); }, "cycle"},
      {[](Sketch& s) {
         // No cycle here: each curve offsets the one before, and the sheer depth of the chain must
         // be reported.
         CurveId curve{0};
         for (int level = 0; level < 10'000; ++level) curve = s.AddCurve(OffsetCurve{curve});
       },
       "deep"},
  };
  for (const auto& [damage, fault] : cases) {
    Sketch sketch;
    sketch.AddRoot(Solid{{sketch.AddBox({0, 0, 0}, {1, 1, 1})}});
    // The box must be sound first, or the fault found below could be another than the damage done.
    ASSERT_EQ(FindStructuralFault(sketch.shape), std::nullopt);
    damage(sketch);
    EXPECT_THAT(FindStructuralFault(sketch.shape).value_or(""), HasSubstr(fault));
  }
}

TEST(Values, ThoseThatTheKernelCannotTakeAreFound) {
  const std::vector<VRNMathPoint> poles{{0, 0, 0}, {1, 0, 0}};
  // The spline cases each break one rule. Knots must number poles + degree + 1: {3, 2} gives 5 = 2
  // + 2 + 1, so only the degree is wrong there, and {5, -1} still sums to the 4 that degree 1
  // needs.
  const std::vector<std::pair<Curve::Geometry, const char*>> cases = {
      {Line{{1e308, 0, 0}, {1, 0, 0}}, "too large"},
      {Circle{{}, std::numeric_limits<double>::quiet_NaN()}, "too large"},
      {Circle{{{}, VRNMathVector{}}, 1}, "null"},
      {Ellipse{{}, 1, -1}, "radius"},
      {BSplineCurve{.basis = {2, {3, 2}, {0, 1}}, .poles = poles}, "degree"},
      {BSplineCurve{.basis = {1, {2, 3}, {0, 1}}, .poles = poles}, "fit its poles"},
      {BSplineCurve{.basis = {1, {2, 2}, {1, 0}}, .poles = poles}, "increase"},
      {BSplineCurve{.basis = {1, {5, -1}, {0, 1}}, .poles = poles}, "multiplicity"},
      {BSplineCurve{.basis = {1, {2, 2}, {0, 1}}, .poles = poles, .weights = {1, 0}}, "weight"},
  };
  for (const auto& [geometry, fault] : cases) {
    EXPECT_THAT(std::string(FindFault(Curve{{}, geometry}).value_or("")), HasSubstr(fault));
  }
}

TEST(ItemIds, SurviveAsPositiveIntegersAndFindTheirLabels) {
  Sketch sketch;
  sketch.AddBox({0, 0, 0}, {1, 1, 1});
  const ItemId face = ItemId::FromInt(ItemId(FaceId{5}).ToInt());
  EXPECT_EQ(sketch.shape.LabelOf(face), &sketch.shape[FaceId{5}].label);
  EXPECT_FALSE(face.As<Edge>());
  EXPECT_GT(ItemId(BodyId{0}).ToInt(), 0);
  // The highest row must not spill into the sign of the integer.
  EXPECT_GT(ItemId(PointId{ItemId::kMaxRows - 1}).ToInt(), 0);
  // The box has faces 0 to 5, so face 6 is the first that does not exist.
  for (const ItemId none :
       {ItemId(), ItemId(FaceId{6}), ItemId::FromInt(15), ItemId::FromInt(-1)}) {
    EXPECT_EQ(sketch.shape.LabelOf(none), nullptr);
  }
}

}  // namespace
}  // namespace pelorin::geometry
