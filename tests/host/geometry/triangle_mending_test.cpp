#include "host/geometry/kernel/triangle_mending.h"

#include <gmock/gmock.h>

#include <map>
#include <string>

namespace pelorin::geometry {
namespace {

using testing::UnorderedElementsAreArray;

// The unit square, with points 4 and 5 on its lower edge, 6 inside it and 7 below it.
const std::vector<PlanePoint> kNodes{{0, 0},   {1, 0},   {1, 1},     {0, 1},
                                     {0.3, 0}, {0.7, 0}, {0.5, 0.5}, {0.5, -0.2}};

std::vector<EdgeRun> SquareRuns(bool told) {
  return {{{0, 4, 5, 1}, told}, {{1, 2}, told}, {{2, 3}, told}, {{3, 0}, told}};
}

double Area(const std::vector<Corners>& triangles) {
  double twice = 0;
  for (const auto& [a, b, c] : triangles) {
    const PlanePoint &p = kNodes[a], &q = kNodes[b], &r = kNodes[c];
    twice += (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
  }
  return twice / 2;
}

// The sides of the triangles that no other triangle goes back along.
std::vector<std::pair<uint32_t, uint32_t>> FreeSides(const std::vector<Corners>& triangles) {
  std::map<std::pair<uint32_t, uint32_t>, int> sides;
  for (const Corners& t : triangles) {
    for (size_t k = 0; k < 3; ++k) ++sides[{t[k], t[(k + 1) % 3]}];
  }
  std::vector<std::pair<uint32_t, uint32_t>> free;
  for (const auto& [side, count] : sides) {
    const auto back = sides.find({side.second, side.first});
    for (int i = back == sides.end() ? 0 : back->second; i < count; ++i) free.push_back(side);
  }
  return free;
}

// The square's boundary, anticlockwise.
const std::vector<std::pair<uint32_t, uint32_t>> kBoundary{{0, 4}, {4, 5}, {5, 1},
                                                           {1, 2}, {2, 3}, {3, 0}};

struct Damage {
  std::string what;
  std::vector<Corners> triangles;
};

class Mending : public testing::TestWithParam<Damage> {};

// Whether or not the orientation of the edges tells the way round, the mended triangles cover the
// square once, and go round its edges on the points of the edges.
TEST_P(Mending, LeavesTrianglesThatCoverTheFaceOnceAndMeetItsEdges) {
  for (const bool told : {true, false}) {
    SCOPED_TRACE(told ? "told" : "not told");
    std::vector<Corners> triangles = GetParam().triangles;
    EXPECT_TRUE(MeetBoundary(kNodes, SquareRuns(told), triangles));
    EXPECT_THAT(FreeSides(triangles), UnorderedElementsAreArray(kBoundary));
    EXPECT_NEAR(Area(triangles), 1, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faces, Mending,
    testing::Values(
        // The mesher went from 0 to 1 straight, past the points between.
        Damage{"PointsOfAnEdgeLeftOut", {{0, 1, 6}, {1, 2, 6}, {2, 3, 6}, {3, 0, 6}}},
        Damage{"AGapInside", {{0, 4, 6}, {4, 5, 6}, {5, 1, 6}, {1, 2, 6}, {3, 0, 6}}},
        // A triangle below the lower edge, which lies over the neighbouring face, and the points
        // of that edge left out besides.
        Damage{"ATriangleBeyondAnEdge",
               {{0, 4, 6}, {4, 1, 6}, {1, 2, 6}, {2, 3, 6}, {3, 0, 6}, {5, 4, 7}}}),
    [](const auto& info) { return info.param.what; });

// Also where the mesher tells the points of none of its edges, or of only some: the free sides of
// the triangles are then no gap.
TEST(Mending, LeavesAWholeFaceAsItIs) {
  const std::vector<Corners> whole{{0, 4, 6}, {4, 5, 6}, {5, 1, 6},
                                   {1, 2, 6}, {2, 3, 6}, {3, 0, 6}};
  for (const bool told : {true, false}) {
    for (const size_t told_runs : {4, 1, 0}) {
      const std::vector<EdgeRun> runs = SquareRuns(told);
      std::vector<Corners> triangles = whole;
      EXPECT_FALSE(MeetBoundary(kNodes, std::span(runs).first(told_runs), triangles));
      EXPECT_EQ(triangles, whole);
    }
  }
}

}  // namespace
}  // namespace pelorin::geometry
