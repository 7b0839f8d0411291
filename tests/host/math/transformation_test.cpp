/*
 * Checks how a frame is built from optional directions, and how transformations compose, invert
 * and tell a mirroring from a scaling.
 */
#include "host/math/transformation.h"

#include <gtest/gtest.h>

namespace pelorin {
namespace {

TEST(Frame, TakesTheStandardsDefaultsForAbsentOrUnusableDirections) {
  struct Case {
    std::optional<VRNMathVector> axis, reference;
    VRNMathVector x, z;
  };
  // The second reference loses its part along the axis: (0,2,9) gives x = (0,1,0). In the third,
  // the default x lies along the axis, so y steps in. The squares of 1e308 overflow, which makes
  // that axis as unusable as a zero one.
  for (const Case& c : std::initializer_list<Case>{
           {{}, {}, {1, 0, 0}, {0, 0, 1}},
           {{{0, 0, 5}}, {{0, 2, 9}}, {0, 1, 0}, {0, 0, 1}},
           {{{-3, 0, 0}}, {}, {0, 1, 0}, {-1, 0, 0}},
           {{{0, 0, 0}}, {{0, 0, 1}}, {1, 0, 0}, {0, 0, 1}},
           {{{1e308, 1e308, 0}}, {{0, 0, 0}}, {1, 0, 0}, {0, 0, 1}},
       }) {
    EXPECT_EQ(VRNMathTransformation::Frame({}, c.axis, c.reference).GetMatrix(),
              VRNMath3x3Matrix(c.x, Cross(c.z, c.x), c.z));
  }
}

TEST(Transformation, ComposesInvertsAndTellsScalingFromMirroring) {
  // Turns x to y, then moves by 10 along x.
  const auto turn = VRNMathTransformation::Frame({10, 0, 0}, {}, {{0, 1, 0}});
  EXPECT_EQ(turn * VRNMathPoint({1, 0, 0}), VRNMathPoint({10, 1, 0}));
  EXPECT_TRUE((turn.RigidInverse() * turn).IsIdentity());

  const VRNMathTransformation mirror({{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {});
  const VRNMathTransformation larger({{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, {});
  EXPECT_TRUE(mirror.IsReflection() && !mirror.IsScaling());
  EXPECT_TRUE((turn * larger).IsScaling() && !larger.IsReflection());
}

}  // namespace
}  // namespace pelorin
