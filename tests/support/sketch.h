// Builds small shapes directly in the exact-geometry form.
#pragma once

#include <vector>

#include "host/geometry/shape.h"

namespace pelorin::geometry {

using Path = std::vector<Oriented<Edge>>;

inline Placement AtHeight(double z) { return {.location = {0, 0, z}}; }
inline Oriented<Edge> Along(EdgeId edge) { return {edge, true}; }
inline Oriented<Edge> Against(EdgeId edge) { return {edge, false}; }

// Every item gets an instance number of its own.
class Sketch {
 public:
  PointId AddPoint(const VRNMathPoint& position);
  VertexId AddVertex(const VRNMathPoint& position);
  CurveId AddCurve(Curve::Geometry geometry);
  CurveId AddPolyline(const std::vector<VRNMathPoint>& points);
  CurveId AddTrimmed(Curve::Geometry basis, double from, double to, bool sense = true);
  SurfaceId AddSurface(Surface::Geometry geometry);

  EdgeId AddEdge(VertexId start, VertexId end, Curve::Geometry curve, bool same_sense = true);
  EdgeId AddSegment(VertexId start, VertexId end);
  // A circle about the z axis, anticlockwise from its vertex at that angle.
  EdgeId AddRing(double radius, double z, double angle = 0);

  FaceId AddFace(Surface::Geometry surface, const std::vector<Path>& loops, bool same_sense = true);
  void AddVertexLoop(FaceId face, const VRNMathPoint& position);
  // The lid that closes a ring from above, and the floor that closes it from below.
  FaceId AddLid(EdgeId ring, double z) { return AddFace(Plane{AtHeight(z)}, {{Along(ring)}}); }
  FaceId AddFloor(EdgeId ring, double z) {
    return AddFace(Plane{AtHeight(z)}, {{Against(ring)}}, false);
  }

  ShellId AddShell(const std::vector<FaceId>& faces);
  ShellId AddBox(const VRNMathPoint& min, const VRNMathPoint& max, bool faceted = false);

  BodyId AddBody(Body::Content content);
  BodyId AddRoot(Body::Content content);
  BodyId AddSolid(const std::vector<FaceId>& faces) { return AddRoot(Solid{{AddShell(faces)}}); }
  BodyId AddSet(std::vector<GeometricSet::Member> members);
  MapId AddMap(std::vector<BodyId> bodies, const Placement& origin = {});

  Shape shape;

 private:
  Label NextLabel() { return {.source = ++last_number_}; }
  const VRNMathPoint& PositionOf(VertexId vertex) const;

  InstanceNumber last_number_ = 0;
};

}  // namespace pelorin::geometry
