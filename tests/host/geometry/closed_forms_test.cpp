// Every kind of surface and curve, and the ways in which real files bound them, against arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "host/geometry/checks.h"
#include "host/geometry/kernel/measures.h"
#include "host/geometry/kernel/meshing.h"
#include "mesh_sums.h"
#include "support/sketch.h"

namespace pelorin::geometry {
namespace {

using std::numbers::pi;
using std::numbers::sqrt2;

// A shape and the values that arithmetic gives for it. A volume above zero marks a solid, and the
// tests then compare the solid's area and centroid; otherwise a positive area selects those of the
// shells, and with neither the centroid is that of the wires. An empty centroid or box is not
// checked. The tolerance is relative for amounts, while points may be off by ten times its value
// as a plain distance.
struct Case {
  const char* name;
  std::function<void(Sketch&)> build;
  double volume = 0;
  double area = 0;  // of the solids, or else of the shells
  double length = 0;
  std::optional<VRNMathPoint> centroid;
  std::optional<VRNMathBox> box;
  double tolerance = 1e-5;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter by its name
// instead of its bytes.
void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }

// A circle about the z axis, as the usual nine poles.
BSplineCurve SplineCircle(double r, double z) {
  // The cosine of 45 degrees: with this weight on the corner poles each quadratic quarter is an
  // exact arc, not an approximation. The knots fit too: 3 + 2 + 2 + 2 + 3 = 12 = 9 poles + degree
  // 2 + 1.
  const double w = 1 / sqrt2;
  return {.basis = {2, {3, 2, 2, 2, 3}, {0, 1, 2, 3, 4}},
          .poles = {{r, 0, z},
                    {r, r, z},
                    {0, r, z},
                    {-r, r, z},
                    {-r, 0, z},
                    {-r, -r, z},
                    {0, -r, z},
                    {r, -r, z},
                    {r, 0, z}},
          .weights = {1, w, 1, w, 1, w, 1, w, 1}};
}

// Ruled between circles at z = 0 and z = 10.
BSplineSurface SplineCone(double bottom_radius, double top_radius) {
  // Both circles have the same knots and weights, so the basis of one serves the whole surface.
  // Equal radii give a cylinder, and a top radius of 0 draws all top poles together into an apex.
  const BSplineCurve bottom = SplineCircle(bottom_radius, 0), top = SplineCircle(top_radius, 10);
  BSplineSurface surface{.u = bottom.basis, .v = {1, {2, 2}, {0, 1}}, .v_count = 2};
  for (size_t i = 0; i < bottom.poles.size(); ++i) {
    // Poles run fastest in v: each step in u adds its bottom pole and then its top pole, matching
    // v_count = 2. The weights must follow the same order.
    surface.poles.insert(surface.poles.end(), {bottom.poles[i], top.poles[i]});
    surface.weights.insert(surface.weights.end(), 2, bottom.weights[i]);
  }
  return surface;
}

void AddBrick(Sketch& s) { s.AddRoot(Solid{{s.AddBox({0, 0, 0}, {2, 4, 6})}}); }
// The reference leads into the sketch itself, so a swap in the returned path changes the shape.
// std::get throws if the loop is not made of edges.
Path& PathOf(Sketch& s, uint32_t loop) {
  return std::get<EdgeLoop>(s.shape.loops[{loop}].path).edges;
}

// The expected values are those of the sound brick, 2 * 4 * 6 = 48 and 2 * (8 + 12 + 24) = 88,
// whatever `spoil` does after the brick is built: wrong flags and order must not change the
// result.
Case Brick(const char* name, std::function<void(Sketch&)> spoil, double tolerance = 1e-9) {
  return {name,
          [spoil](Sketch& s) { AddBrick(s), spoil(s); },
          48,
          88,
          0,
          {{1, 2, 3}},
          {{{0, 0, 0}, {2, 4, 6}}},
          tolerance};
}

// Radius 3, height 10, on a surface that `side` makes; it is given the two rings.
Case Can(const char* name, std::function<FaceId(Sketch&, EdgeId, EdgeId)> side, double twist = 1) {
  // The volume is 9 pi * 10 = 90 pi; the area is 60 pi for the side and 9 pi for each end. The
  // side shares its ring edges with the floor and the lid, without which the mesh would have free
  // edges along the rims.
  const auto build = [=](Sketch& s) {
    const EdgeId bottom = s.AddRing(3, 0), top = s.AddRing(3, 10, twist);
    s.AddSolid({side(s, bottom, top), s.AddFloor(bottom, 0), s.AddLid(top, 10)});
  };
  return {name, build, 90 * pi, 78 * pi, 0, {{0, 0, 5}}, {{{-3, -3, 0}, {3, 3, 10}}}};
}

// The side gets two separate loops and no seam edge to join them, so the surface has to be closed
// around its axis without help from the file.
Case CanOn(const char* name, std::function<Surface::Geometry(Sketch&)> surface) {
  return Can(name, [=](Sketch& s, EdgeId bottom, EdgeId top) {
    return s.AddFace(surface(s), {{Along(bottom)}, {Against(top)}});
  });
}

// How the face tells that it reaches its apex: not at all, by a loop of a single vertex there, or
// by an edge that climbs to it.
enum class Apex { kUnmarked, kVertexLoop, kSeam };

// Radius 3 at z = 0, apex at z = 10.
Case Spike(const char* name, Apex apex, std::function<Surface::Geometry(Sketch&)> surface) {
  const auto build = [=](Sketch& s) {
    const EdgeId base = s.AddRing(3, 0);
    Path path{Along(base)};
    if (apex == Apex::kSeam) {
      const EdgeId seam = s.AddSegment(s.shape[base].start, s.AddVertex({0, 0, 10}));
      // The path goes round the base, up the seam to the apex and back down the same edge, so the
      // seam occurs twice in one loop.
      path.insert(path.end(), {Along(seam), Against(seam)});
    }
    const FaceId side = s.AddFace(surface(s), {path});
    if (apex == Apex::kVertexLoop) s.AddVertexLoop(side, {0, 0, 10});
    s.AddSolid({side, s.AddFloor(base, 0)});
  };
  // The slant height is sqrt(3 * 3 + 10 * 10) = sqrt(109), which gives the side an area of 3 pi
  // sqrt(109); the centroid lies at a quarter of the height.
  return {name,
          build,
          30 * pi,
          9 * pi + 3 * pi * std::sqrt(109),
          0,
          {{0, 0, 2.5}},
          {{{-3, -3, 0}, {3, 3, 10}}}};
}

Surface::Geometry SpikeCone(Sketch&) {
  // The radius grows along the axis, which points down, so the cone narrows upwards: at a slope of
  // 0.3 the radius of 3 is used up at z = 10.
  return Cone{{{0, 0, 0}, VRNMathVector{0, 0, -1}}, 3, std::atan(0.3)};
}
Surface::Geometry SpikeRevolution(Sketch& s) {
  return Revolution{s.AddPolyline({{3, 0, 0}, {0, 0, 10}})};
}
Surface::Geometry SpikeSpline(Sketch&) { return SplineCone(3, 0); }

// The part of a ball of radius 5 above z = 3, or below it.
Case Cap(const char* name, bool upper, std::function<Surface::Geometry(Sketch&)> surface) {
  const auto build = [=](Sketch& s) {
    // The rim has radius 4 because 3 * 3 + 4 * 4 = 5 * 5. Both caps have this same rim, and only
    // the direction in which the face uses it tells which side of it is meant.
    const EdgeId rim = s.AddRing(4, 3, 2);
    s.AddSolid(
        {s.AddFace(surface(s), {{{rim, upper}}}), upper ? s.AddFloor(rim, 3) : s.AddLid(rim, 3)});
  };
  // The height of the cap, 5 - 3 = 2 above the rim or 5 + 3 = 8 below it. The volumes 52 pi / 3
  // and 448 pi / 3 add up to the whole ball, 500 pi / 3.
  const double h = upper ? 2 : 8;
  return {name,
          build,
          pi * h * h * (15 - h) / 3,
          10 * pi * h + 16 * pi,
          0,
          {},
          upper ? VRNMathBox{{-4, -4, 3}, {4, 4, 5}} : VRNMathBox{{-5, -5, -5}, {5, 5, 3}},
          1e-4};
}

Surface::Geometry Ball(Sketch&) { return Sphere{{}, 5}; }
// The tilt puts the poles of the sphere at z = 1.09 and z = -1.09, both below the rim at z = 3.
// The small cap thus contains neither pole and the large one both, at places its rim does not
// mark.
Surface::Geometry TiltedBall(Sketch&) { return Sphere{{{}, VRNMathVector{1, 2, 0.5}}, 5}; }
Surface::Geometry RevolvedBall(Sketch& s) {
  // The half circle runs in the xz plane from (0, 0, -5) through (5, 0, 0) to (0, 0, 5), so both
  // of its ends lie on the axis of revolution.
  return Revolution{s.AddTrimmed(Circle{{{}, VRNMathVector{0, -1, 0}}, 5}, -pi / 2, pi / 2)};
}

// Pappus, for an arc of radius 2 whose centre is at +1 or -1 from the axis.
Case TorusSheet(const char* name, double centre, Torus torus) {
  // Half the angle of the arc, which ends where it meets the axis: centre + 2 cos(a) = 0. A centre
  // at 1 gives 120 degrees, the outer sheet, and one at -1 gives 60 degrees, the inner sheet. A
  // major radius of -1 is expected to give the inner sheet too.
  const double a = std::acos(-centre / 2);
  const auto build = [=](Sketch& s) {
    const FaceId face = s.AddFace(torus, {});
    // The arc meets the axis at a height of sqrt(2 * 2 - 1 * 1) = sqrt(3). This vertex is the only
    // bound of the face.
    s.AddVertexLoop(face, {0, 0, std::sqrt(3)});
    s.AddSolid({face});
  };
  // The area between the arc and the axis, r * r * (a - sin a cos a) with r = 2. The volume is 2
  // pi times its first moment about the axis, hence the added term in sin(a) cubed.
  const double segment = 4 * (a - std::sin(a) * std::cos(a));
  return {name,
          build,
          2 * pi * (centre * segment + 16 * std::pow(std::sin(a), 3) / 3),
          8 * pi * (centre * a + 2 * std::sin(a)),
          0,
          {{0, 0, 0}}};
}

std::vector<Case> Solids() {
  return {
      Brick("Brick", [](Sketch&) {}),
      Brick("WrongBoundOrientation",
            [](Sketch& s) { s.shape.faces[{2}].bounds[0].orientation = false; }),
      Brick("WrongFaceSense", [](Sketch& s) { s.shape.faces[{0}].same_sense = false; }),
      Brick("InsideOutShell",
            [](Sketch& s) {
              std::get<Solid>(s.shape.bodies[{0}].content).outer.orientation = false;
            }),
      Brick("EdgesOutOfOrder", [](Sketch& s) { std::swap(PathOf(s, 1)[1], PathOf(s, 1)[3]); }),
      Brick("WrongEdgeSense", [](Sketch& s) { s.shape.edges[{3}].same_sense = false; }),
      Brick(
          "VertexOffItsCurves",
          [](Sketch& s) {
            // Only the point moves, by 1e-3 in each coordinate; the curves of its edges stay where
            // they were. The looser tolerance allows for the gap.
            s.shape.points[{7}].position += {1e-3, -1e-3, 1e-3};
          },
          1e-3),
      {"FacetedWithVoid",
       [](Sketch& s) {
         // The void is taken away: 64 - 1 = 63, while its walls add to the area, 96 + 6 = 102. The
         // centroid is (64 * 2 - 1 * 1.5) / 63 = 126.5 / 63 in each coordinate.
         s.AddRoot(Solid{{s.AddBox({0, 0, 0}, {4, 4, 4}, true)},
                         {{s.AddBox({1, 1, 1}, {2, 2, 2}, true), false}},
                         true});
       },
       63, 102, 0, VRNMathPoint{1, 1, 1} * (126.5 / 63)},
      CanOn("CylinderWithoutSeam",
            [](Sketch&) {
              return Cylinder{{}, 3};
            }),
      Can(
          "CylinderWithSeam",
          [](Sketch& s, EdgeId bottom, EdgeId top) {
            // The seam is a straight segment, which lies on the cylinder only if both rings start
            // at the same angle; hence the twist of 0 for this case.
            const EdgeId seam = s.AddSegment(s.shape[bottom].start, s.shape[top].start);
            return s.AddFace(Cylinder{{{}, {}, VRNMathVector{1, 1, 0}}, 3},
                             {{Along(bottom), Along(seam), Against(top), Against(seam)}});
          },
          0),
      Can("CylinderWithOneRingWronglyOriented",
          [](Sketch& s, EdgeId bottom, EdgeId top) {
            // The two rings of a side must run in opposite directions. Here they agree, so one is
            // wrong, and in the next case both are reversed; each must still give the plain can.
            return s.AddFace(Cylinder{{}, 3}, {{Along(bottom)}, {Along(top)}});
          }),
      Can("CylinderWithBothRingsWronglyOriented",
          [](Sketch& s, EdgeId bottom, EdgeId top) {
            return s.AddFace(Cylinder{{}, 3}, {{Against(bottom)}, {Along(top)}});
          }),
      Can("ClosedSplineEdgeAcrossItsJoint",
          [](Sketch& s, EdgeId bottom, EdgeId top) {
            // The spline starts and ends at (3, 0, 10), while the ring keeps the vertex that
            // AddRing gave it with a twist, so the edge passes over the joint of its curve.
            s.shape.curves[s.shape[top].curve].geometry = SplineCircle(3, 10);
            return s.AddFace(Cylinder{{}, 3}, {{Along(bottom)}, {Against(top)}});
          }),
      CanOn("ClosedSplineSurfaceWithoutSeam", [](Sketch&) { return SplineCone(3, 3); }),
      CanOn("ExtrudedCircle",
            [](Sketch& s) {
              // The direction is 2 long and the can 10 high: the length must neither cut the face
              // short nor scale its area.
              return Extrusion{s.AddCurve(Circle{{}, 3}), {0, 0, 2}};
            }),
      CanOn("ExtrudedClosedSpline",
            [](Sketch& s) {
              return Extrusion{s.AddCurve(SplineCircle(3, 0)), {0, 0, 2}};
            }),
      CanOn("RevolvedLine",
            [](Sketch& s) {
              return Revolution{s.AddCurve(Line{{3, 0, 0}, {0, 0, 1}})};
            }),
      CanOn("OffsetCylinder",
            [](Sketch& s) {
              // The offset makes up the radius: 2 + 1 = 3 here and 4 - 1 = 3 for the spline below.
              return OffsetSurface{s.AddSurface(Cylinder{{}, 2}), 1};
            }),
      CanOn("OffsetSpline",
            [](Sketch& s) {
              return OffsetSurface{s.AddSurface(SplineCone(4, 4)), -1};
            }),
      Spike("ConeWithUnmarkedApex", Apex::kUnmarked, SpikeCone),
      Spike("ConeWithVertexLoop", Apex::kVertexLoop, SpikeCone),
      Spike("ConeWithSeam", Apex::kSeam, SpikeCone),
      Spike("RevolvedSpikeWithVertexLoop", Apex::kVertexLoop, SpikeRevolution),
      Spike("RevolvedSpikeWithSeam", Apex::kSeam, SpikeRevolution),
      Spike("SplineSpikeWithVertexLoop", Apex::kVertexLoop, SpikeSpline),
      Spike("SplineSpikeWithSeam", Apex::kSeam, SpikeSpline),
      Cap("SmallCap", true, Ball),
      Cap("LargeCap", false, Ball),
      Cap("SmallCapBesideThePoles", true, TiltedBall),
      Cap("LargeCapOverBothPoles", false, TiltedBall),
      Cap("SmallRevolvedCap", true, RevolvedBall),
      Cap("LargeRevolvedCap", false, RevolvedBall),
      {"SphereWithVertexLoop",
       [](Sketch& s) {
         const FaceId face = s.AddFace(Sphere{{{1, 2, 3}, VRNMathVector{1, 1, 1}}, 3}, {});
         // The vertex is on the sphere, 3 from its centre along x, but not at a pole, as the axis
         // points along (1, 1, 1). The face is still the whole sphere.
         s.AddVertexLoop(face, {4, 2, 3});
         s.AddSolid({face});
       },
       36 * pi,
       36 * pi,
       0,
       {{1, 2, 3}},
       {{{-2, -1, 0}, {4, 5, 6}}}},
      {"SphereWithOnlyASeam",
       [](Sketch& s) {
         const EdgeId seam = s.AddEdge(s.AddVertex({0, 0, -3}), s.AddVertex({0, 0, 3}),
                                       Circle{{{}, VRNMathVector{0, -1, 0}}, 3});
         // The path goes up the seam and back, enclosing nothing, and so bounds the whole sphere
         // cut open along that line.
         s.AddSolid({s.AddFace(Sphere{{}, 3}, {{Along(seam), Against(seam)}})});
       },
       36 * pi,
       36 * pi,
       0,
       {{0, 0, 0}}},
      {"SphereInHalvesThatMeetAtThePoles",
       [](Sketch& s) {
         const VertexId south = s.AddVertex({0, 0, -3}), north = s.AddVertex({0, 0, 3});
         const Circle meridian{{{}, VRNMathVector{0, -1, 0}}, 3};
         // Both edges lie on one circle in the plane y = 0: `up` passes through (3, 0, 0) and
         // `down` through (-3, 0, 0). The second face takes them reversed, both in order and in
         // direction, to cover the other half.
         const EdgeId up = s.AddEdge(south, north, meridian),
                      down = s.AddEdge(north, south, meridian);
         s.AddSolid({s.AddFace(Sphere{{}, 3}, {{Along(up), Along(down)}}),
                     s.AddFace(Sphere{{}, 3}, {{Against(down), Against(up)}})});
       },
       36 * pi,
       36 * pi,
       0,
       {{0, 0, 0}}},
      {"HemisphereWithItsRimThroughThePoles",
       [](Sketch& s) {
         const EdgeId rim = s.AddRing(3, 0, 1);
         // The axis of the sphere is y, so its poles (0, 3, 0) and (0, -3, 0) are points of the
         // rim itself. The flat floor adds 9 pi to the 18 pi of the half sphere.
         s.AddSolid({s.AddFace(Sphere{{{}, VRNMathVector{0, 1, 0}}, 3}, {{Along(rim)}}),
                     s.AddFloor(rim, 0)});
       },
       18 * pi,
       27 * pi,
       0,
       {{0, 0, 9.0 / 8}}},
      {"WholeTorus",
       [](Sketch& s) {
         s.AddSolid({s.AddFace(Torus{{}, 5, 1}, {})});
       },
       10 * pi * pi,
       20 * pi * pi,
       0,
       {{0, 0, 0}},
       {{{-6, -6, -1}, {6, 6, 1}}}},
      {"TorusInUnequalBands",
       [](Sketch& s) {
         // These rings cut the tube at its outermost circle and at its top, which leaves a quarter
         // of it to the first face and three quarters to the second. The same two rings bound
         // both, so only their directions tell the bands apart.
         const EdgeId outer = s.AddRing(6, 0), top = s.AddRing(5, 1, 2);
         s.AddSolid({s.AddFace(Torus{{}, 5, 1}, {{Along(outer)}, {Against(top)}}),
                     s.AddFace(Torus{{}, 5, 1}, {{Against(outer)}, {Along(top)}})});
       },
       10 * pi * pi,
       20 * pi * pi,
       0,
       {{0, 0, 0}},
       {{{-6, -6, -1}, {6, 6, 1}}}},
      TorusSheet("OuterSheetOfDegenerateTorus", 1, {{}, 1, 2, true}),
      TorusSheet("InnerSheetOfDegenerateTorus", -1, {{}, 1, 2, false}),
      TorusSheet("NegativeMajorRadius", -1, {{}, -1, 2}),
      {"MirroredScaledAndMovedMaps",
       [](Sketch& s) {
         // The origin of the map is at height 1, so the box counts as starting at z = 0. The first
         // use turns it to x from 8 to 9; the second mirrors it in y and doubles it. The volume is
         // 1 + 8 = 9 and the area 6 + 24 = 30: a mirrored solid still adds its volume. The x of
         // the centroid is (8.5 + 8 * 1) / 9.
         const MapId map =
             s.AddMap({s.AddBody(Solid{{s.AddBox({0, 0, 1}, {1, 1, 2})}})}, AtHeight(1));
         s.AddRoot(MappedItem{map, Placement{{9, 0, 0}, {}, VRNMathVector{0, 1, 0}}});
         s.AddRoot(MappedItem{
             map, TransformationOperator{.axis_2 = VRNMathVector{0, -1, 0}, .scale = 2}});
       },
       9,
       30,
       0,
       {{16.5 / 9, -7.5 / 9, 8.5 / 9}},
       {{{0, -2, 0}, {9, 1, 2}}}},
  };
}

CurveId Closed(Sketch& s, CurveId curve) {
  return s.AddCurve(CompositeCurve{CompositeKind::kBoundary, {{curve}}});
}

// Puts a bare surface into a set, with no face or solid around it, so its area is compared with
// that of the shells.
Case Sheet(const char* name, std::function<Surface::Geometry(Sketch&)> surface, double area,
           std::optional<VRNMathPoint> centroid = {}) {
  return {name, [=](Sketch& s) { s.AddSet({s.AddSurface(surface(s))}); }, 0, area, 0, centroid};
}

std::vector<Case> Sheets() {
  return {
      Sheet(
          "TrimmedCone",
          [](Sketch& s) {
            // The second parameter is the height along the axis: the radius grows from 1 to 3, and
            // the slant adds the factor sqrt(2). Half a turn gives pi * sqrt(2) * 4.
            return TrimmedSurface{s.AddSurface(Cone{{}, 1, pi / 4}), 0, pi, 0, 2};
          },
          4 * pi * sqrt2),
      Sheet("CylinderTrimmedAcrossItsSeam",
            [](Sketch& s) {
              // The last argument reverses u, so the patch runs from pi / 2 back through 0 to 3 pi
              // / 2, across the seam. This is the half with positive x; the other sense would put
              // the centroid at -4 / pi.
              return TrimmedSurface{s.AddSurface(Cylinder{{}, 2}), pi / 2, 3 * pi / 2, 0, 3, false};
            },
            6 * pi, {{4 / pi, 0, 1.5}}),
      Sheet(
          "ExtrudedPolyline",
          [](Sketch& s) {
            const CurveId profile = s.AddPolyline({{0, 0, 0}, {1, 0, 0}, {1, 7, 0}});
            // A polyline has one unit of parameter for each segment, whatever its length: 0.5 to 2
            // covers half of the first and all of the second, 0.5 + 7 = 7.5. The height is 2 steps
            // of 3, so the area is 7.5 * 6 = 45.
            return TrimmedSurface{s.AddSurface(Extrusion{profile, {0, 0, 1}, 3}), 0.5, 2, 0, 2};
          },
          45),
      Sheet(
          "BezierPatch",
          [](Sketch&) {
            // These poles give z = x * x for x from 0 to 1, extended by 1 in y, so the area equals
            // the arc length of that parabola.
            return BSplineSurface{
                SplineKind::kBezier,
                {2},
                {1},
                2,
                {{0, 0, 0}, {0, 1, 0}, {0.5, 0, 0}, {0.5, 1, 0}, {1, 0, 1}, {1, 1, 1}}};
          },
          std::sqrt(5) / 2 + std::asinh(2) / 4),
      Sheet("CurveBoundedPlaneWithAHole",
            [](Sketch& s) {
              // The hole is listed before the outer ellipse, so the order of the boundaries cannot
              // tell which is which. The area is 6 pi - pi.
              return CurveBoundedSurface{
                  s.AddSurface(Plane{}),
                  {Closed(s, s.AddCurve(Circle{{}, 1})), Closed(s, s.AddCurve(Ellipse{{}, 2, 3}))}};
            },
            5 * pi, {{0, 0, 0}}),
      Sheet(
          "HoleInAnImplicitBoundary",
          [](Sketch& s) {
            const SurfaceId square =
                s.AddSurface(TrimmedSurface{s.AddSurface(Plane{}), -2, 2, -2, 2});
            // With the final flag set, the edges of the square are the outer boundary and the
            // circle is only a hole in it.
            return CurveBoundedSurface{square, {Closed(s, s.AddCurve(Circle{{}, 1}))}, true};
          },
          16 - pi),
      {"OpenShell",
       [](Sketch& s) { s.AddRoot(SurfaceModel{{{s.AddShell({s.AddLid(s.AddRing(2, 7), 7)})}}}); },
       0,
       4 * pi,
       0,
       {{0, 0, 7}}},
  };
}

Case Strand(const char* name, std::function<CurveId(Sketch&)> curve, double length,
            std::optional<VRNMathPoint> centroid = {}, std::optional<VRNMathBox> box = {}) {
  return {name, [=](Sketch& s) { s.AddSet({curve(s)}); }, 0, 0, length, centroid, box};
}

std::vector<Case> Strands() {
  return {
      Strand("LineTrimmedInItsOwnUnit",
             [](Sketch& s) {
               // The direction counts by its unit vector times the 2 that follows, not by its
               // length of 9: parameters 1 to 4 reach from y = 2 to y = 8.
               return s.AddTrimmed(Line{{}, {0, 9, 0}, 2}, 1, 4);
             },
             6, {{0, 5, 0}}),
      Strand("ArcAgainstItsCircle",
             [](Sketch& s) {
               return s.AddTrimmed(Circle{{}, 2}, 0, pi, false);
             },
             2 * pi, {{0, -4 / pi, 0}}),
      Strand("ArcBetweenPoints",
             [](Sketch& s) {
               // The parameters 1 and 2 contradict the points on purpose. The preference makes the
               // points decide, giving half the circle; the parameters would give an arc of length
               // 2.
               return s.AddCurve(TrimmedCurve{s.AddCurve(Circle{{}, 2}),
                                              {VRNMathPoint{0, -2, 0}, 1},
                                              {VRNMathPoint{0, 2, 0}, 2},
                                              true,
                                              TrimPreference::kCartesian});
             },
             2 * pi, {{4 / pi, 0, 0}}),
      // The perimeter of an ellipse with semi-axes 1 and 2 is 8 E(m = 3/4).
      Strand("QuarterOfAnUprightEllipse",
             [](Sketch& s) {
               return s.AddTrimmed(Ellipse{{}, 1, 2}, 0, pi / 2);
             },
             9.688448220547675 / 4, {}, {{{0, 0, 0}, {1, 2, 0}}}),
      Strand("Parabola",
             [](Sketch& s) {
               // The point at parameter u is (3 u * u, 6 u), so the curve ends at (3, 6, 0).
               return s.AddTrimmed(Parabola{{}, 3}, 0, 1);
             },
             3 * (sqrt2 + std::asinh(1)), {}, {{{0, 0, 0}, {3, 6, 0}}}),
      // The integral of sqrt(cosh 2u) from 0 to 1.
      Strand("Hyperbola",
             [](Sketch& s) {
               return s.AddTrimmed(Hyperbola{{}, 1, 1}, 0, 1);
             },
             1.317189382, {}, {{{1, 0, 0}, {std::cosh(1), std::sinh(1), 0}}}),
      Strand(
          "OffsetCircle",
          [](Sketch& s) {
            // A positive distance goes to the left of the curve as seen against the reference
            // direction, which is inwards on this circle: the radius becomes 3 - 1 = 2.
            return s.AddCurve(OffsetCurve{s.AddCurve(Circle{{}, 3}), 1, VRNMathVector{0, 0, 1}});
          },
          4 * pi),
      Strand(
          "CompositeWithAReversedSegment",
          [](Sketch& s) {
            // The polyline ends at (1, 0, 0). The arc from pi to 0 runs through (0, -1, 0) and
            // ends there as well, so it joins on only when reversed.
            return s.AddCurve(
                CompositeCurve{.segments = {{s.AddPolyline({{1, 3, 0}, {1, 0, 0}})},
                                            {s.AddTrimmed(Circle{{}, 1}, pi, 0), false}}});
          },
          3 + pi),
      Strand("UniformSpline",
             [](Sketch& s) {
               // Without repeated end knots the curve does not reach its end poles: it starts
               // midway between the first two, at x = 1, and stops midway between the last two, at
               // x = 6.
               return s.AddCurve(BSplineCurve{
                   SplineKind::kUniform, {2}, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {8, 0, 0}}});
             },
             5, {{3.5, 0, 0}}),
      Strand(
          "SplineWithOverfullKnots",
          [](Sketch& s) {
            // The knot 1 is written twice, which at degree 1 lets the curve break. The poles on
            // either side of the break are equal, so the pieces still meet, with length 3 + 4.
            return s.AddCurve(BSplineCurve{.basis = {1, {2, 1, 1, 2}, {0, 1, 1, 2}},
                                           .poles = {{0, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 4, 0}}});
          },
          7),
      Strand(
          "HelixInParameterSpace",
          [](Sketch& s) {
            // On a cylinder of radius 1 the parameters are true lengths, so the line unrolls to
            // sqrt(12 * 12 + 5 * 5) = 13.
            return s.AddCurve(
                PCurve{s.AddSurface(Cylinder{{}, 1}), s.AddPolyline({{0, 0, 0}, {12, 5, 0}})});
          },
          13),
      {"Wireframe",
       [](Sketch& s) {
         const EdgeId ring = s.AddRing(2, 1);
         // The wire passes over the ring in both directions, yet the edge counts once: 4 pi, not 8
         // pi.
         s.AddRoot(Wireframe{{s.shape.wires.Add({.edges = {Along(ring), Against(ring)}})}});
         // The lone point stretches the box to z = 9. The line and the plane have no bounds, and
         // must add nothing to length, area or box.
         s.AddSet({s.AddPoint({0, 0, 9}), s.AddCurve(Line{{}, {1, 0, 0}}), s.AddSurface(Plane{})});
       },
       0,
       0,
       4 * pi,
       {{0, 0, 1}},
       {{{-2, -2, 1}, {2, 2, 9}}}},
  };
}

// Builds the shape in the constructor, so each test starts from a fresh sketch of its case.
class ClosedForm : public testing::TestWithParam<Case> {
 protected:
  ClosedForm() { GetParam().build(sketch_); }

  static void ExpectNear(double actual, double expected, double tolerance) {
    // The margin scales with the expected value, so where 0 is expected the result must be exactly
    // 0: a solid may report no length and a sheet no volume.
    EXPECT_NEAR(actual, expected, tolerance * expected);
  }
  static void ExpectNear(const VRNMathPoint& actual, const VRNMathPoint& expected) {
    EXPECT_LE(Distance(actual, expected), 10 * GetParam().tolerance)
        << actual.x << ", " << actual.y << ", " << actual.z;
  }

  Sketch sketch_;
};

TEST_P(ClosedForm, IsMeasured) {
  const Case& test = GetParam();
  // Measuring follows ids from item to item, so the structure has to be sound before it starts; a
  // failure here stops the test.
  ASSERT_EQ(FindStructuralFault(sketch_.shape), std::nullopt);
  const Measures measures = Measure(sketch_.shape);
  ASSERT_TRUE(measures.IsWhole()) << measures.problems.front().text;
  ExpectNear(measures.volume, test.volume, test.tolerance);
  ExpectNear(test.volume > 0 ? measures.area : measures.shell_area, test.area, test.tolerance);
  ExpectNear(measures.length, test.length, test.tolerance);
  if (test.centroid) {
    ExpectNear(test.volume > 0 ? measures.centroid
               : test.area > 0 ? measures.shell_centroid
                               : measures.wire_centroid,
               *test.centroid);
  }
  if (test.box) {
    ExpectNear(measures.box.min, test.box->min);
    ExpectNear(measures.box.max, test.box->max);
  }
}

TEST_P(ClosedForm, IsMeshed) {
  const Case& test = GetParam();
  const ShapeMesh mesh = Mesh(sketch_.shape);
  ASSERT_TRUE(mesh.problems.empty()) << mesh.problems.front().text;
  const MeshSums sums = SumUp(sketch_.shape, mesh);
  // Flat facets and straight chords only approximate curved shapes, so the meshes get fixed, wider
  // margins instead of the tolerance of the case.
  ExpectNear(sums.area, test.area, 0.008);
  ExpectNear(sums.length, test.length, 0.005);
  EXPECT_EQ(sums.faults, 0);
  // Sheets and strands end here: an open surface has free edges by nature. The mesh of a solid
  // must close with none.
  if (test.volume == 0) return;
  ExpectNear(sums.volume, test.volume, 0.02);
  EXPECT_EQ(sums.free_edges, 0);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique within a suite, which binds the name of each new case.
const auto kName = [](const testing::TestParamInfo<Case>& info) { return info.param.name; };
INSTANTIATE_TEST_SUITE_P(Solids, ClosedForm, testing::ValuesIn(Solids()), kName);
INSTANTIATE_TEST_SUITE_P(Sheets, ClosedForm, testing::ValuesIn(Sheets()), kName);
INSTANTIATE_TEST_SUITE_P(Strands, ClosedForm, testing::ValuesIn(Strands()), kName);

}  // namespace
}  // namespace pelorin::geometry
