/*
 * Fills the tables of a Shape from the bottom up: points and curves, then edges, faces, shells and
 * bodies. The methods add the lower items they need and return the id of their own, which the
 * caller passes to the next. Faces that are given the same edge id share that edge, which is how a
 * shell closes. A body counts as a root when it comes through AddRoot.
 */
#include "support/sketch.h"

#include <array>
#include <cmath>
#include <map>

namespace pelorin::geometry {

PointId Sketch::AddPoint(const VRNMathPoint& position) {
  return shape.points.Add({NextLabel(), position});
}

VertexId Sketch::AddVertex(const VRNMathPoint& position) {
  // Braces evaluate from left to right, so the vertex takes its number before its point: 1 and 2
  // in a new sketch.
  return shape.vertices.Add({NextLabel(), AddPoint(position)});
}

CurveId Sketch::AddCurve(Curve::Geometry geometry) {
  return shape.curves.Add({NextLabel(), std::move(geometry)});
}

CurveId Sketch::AddPolyline(const std::vector<VRNMathPoint>& points) {
  Polyline polyline;
  for (const VRNMathPoint& point : points) polyline.points.push_back(AddPoint(point));
  return AddCurve(polyline);
}

CurveId Sketch::AddTrimmed(Curve::Geometry basis, double from, double to, bool sense) {
  // The basis is a curve in the table too, and is numbered before the trimmed one.
  return AddCurve(
      TrimmedCurve{AddCurve(std::move(basis)), {.parameter = from}, {.parameter = to}, sense});
}

SurfaceId Sketch::AddSurface(Surface::Geometry geometry) {
  return shape.surfaces.Add({NextLabel(), std::move(geometry)});
}

EdgeId Sketch::AddEdge(VertexId start, VertexId end, Curve::Geometry curve, bool same_sense) {
  return shape.edges.Add({NextLabel(), start, end, AddCurve(std::move(curve)), same_sense});
}

EdgeId Sketch::AddSegment(VertexId start, VertexId end) {
  // The direction is not normalised: from (0,0,0) to (10,0,0) it is (10,0,0). Two vertices at one
  // position would give a line without direction.
  return AddEdge(start, end, Line{PositionOf(start), PositionOf(end) - PositionOf(start)});
}

EdgeId Sketch::AddRing(double radius, double z, double angle) {
  const VertexId vertex = AddVertex({radius * std::cos(angle), radius * std::sin(angle), z});
  // One vertex is both start and end, which closes the ring. The angle is in radians.
  return AddEdge(vertex, vertex, Circle{AtHeight(z), radius});
}

FaceId Sketch::AddFace(Surface::Geometry surface, const std::vector<Path>& loops, bool same_sense) {
  Face face{
      .label = NextLabel(), .surface = AddSurface(std::move(surface)), .same_sense = same_sense};
  // Loops carry an empty label and use up no number.
  for (const Path& loop : loops) face.bounds.push_back({shape.loops.Add({{}, EdgeLoop{loop}})});
  return shape.faces.Add(face);
}

void Sketch::AddVertexLoop(FaceId face, const VRNMathPoint& position) {
  shape.faces[face].bounds.push_back({shape.loops.Add({{}, VertexLoop{AddVertex(position)}})});
}

ShellId Sketch::AddShell(const std::vector<FaceId>& faces) {
  Shell shell{.label = NextLabel()};
  for (const FaceId face : faces) shell.faces.push_back({face});
  return shape.shells.Add(shell);
}

ShellId Sketch::AddBox(const VRNMathPoint& min, const VRNMathPoint& max, bool faceted) {
  // The bits of a corner's number choose max over min: bit 0 for x, bit 1 for y, bit 2 for z, so
  // corner 5 is (max, min, max). Seen from outside, the corners of a side run anticlockwise as
  // long as min lies below max on each axis.
  constexpr std::array<std::array<int, 4>, 6> kSides{
      {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
  std::vector<VertexId> corners;
  for (int i = 0; i < 8; ++i) {
    corners.push_back(
        AddVertex({i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z}));
  }
  std::map<std::pair<VertexId, VertexId>, EdgeId> edges;
  std::vector<FaceId> faces;
  for (const auto& side : kSides) {
    Path path;
    PolyLoop polygon;
    for (size_t i = 0; i < 4; ++i) {
      const VertexId from = corners[side[i]], to = corners[side[(i + 1) % 4]];
      // Two sides meet at an edge and run along it in opposite directions, so the key ignores
      // direction: the first side goes from corner 1 to 0, the third from 0 to 1. The first to
      // come makes the edge, from the lower id to the higher, and the flag in the path says
      // whether the side follows it.
      EdgeId& edge = edges[std::minmax(from, to)];
      if (!edge) edge = AddSegment(std::min(from, to), std::max(from, to));
      path.push_back({edge, from < to});
      // The polygon takes the vertex's own point, so that neighbouring faceted sides share their
      // points.
      polygon.points.push_back(shape[from].point);
    }
    const VRNMathPoint a = PositionOf(corners[side[0]]);
    // The first edge crossed with the diagonal points outward. For the first side of a box from
    // the origin to (10,10,10), (0,10,0) x (10,10,0) is (0,0,-100).
    const VRNMathVector normal =
        Cross(PositionOf(corners[side[1]]) - a, PositionOf(corners[side[2]]) - a);
    faces.push_back(
        faceted
            ? shape.faces.Add({NextLabel(), FaceKind::kPlain, {{shape.loops.Add({{}, polygon})}}})
            : AddFace(Plane{{a, normal}}, {path}));
  }
  return AddShell(faces);
}

BodyId Sketch::AddBody(Body::Content content) {
  // The body stays out of the roots, as one that is meant to be shown through a map should.
  return shape.bodies.Add({NextLabel(), std::move(content)});
}

BodyId Sketch::AddRoot(Body::Content content) {
  return shape.roots.emplace_back(AddBody(std::move(content)));
}

BodyId Sketch::AddSet(std::vector<GeometricSet::Member> members) {
  return AddRoot(GeometricSet{std::move(members)});
}

MapId Sketch::AddMap(std::vector<BodyId> bodies, const Placement& origin) {
  return shape.maps.Add({NextLabel(), origin, std::move(bodies)});
}

const VRNMathPoint& Sketch::PositionOf(VertexId vertex) const {
  return shape[shape[vertex].point].position;
}

}  // namespace pelorin::geometry
