#include "host/geometry/kernel/triangulations.h"

#include <BRep_Tool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <algorithm>

#include "host/geometry/kernel/conversions.h"
#include "host/geometry/kernel/triangle_mending.h"

namespace pelorin::geometry {
namespace {

// Only its Map...Array functions may be used: see cmake/kernel_fallback.
Handle(Poly_Triangulation) TriangulationOf(const TopoDS_Face& face) {
  TopLoc_Location location;
  return BRep_Tool::Triangulation(face, location);
}

// The surface's own normal; at a pole, where it has none, that of the triangles around.
VRNMathVector NormalAt(const GeomAdaptor_Surface& surface, const gp_Pnt2d& at,
                       const VRNMathVector& of_triangles) {
  constexpr double kSingular = 1e-7;
  gp_Pnt point;
  gp_Vec du;
  gp_Vec dv;
  surface.D1(at.X(), at.Y(), point, du, dv);
  const VRNMathVector exact = FromKernel(du.Crossed(dv));
  const bool regular = Norm(exact) > kSingular * (du.SquareMagnitude() + dv.SquareMagnitude());
  return Normalized(regular && Dot(exact, of_triangles) >= 0 ? exact : of_triangles)
      .value_or(VRNMathVector{0, 0, 1});
}

// The points of the edge in the face's mesh, counted from 0; nothing where the mesher did not give
// them all. Node 0 is a point of the edge that no triangle uses.
std::optional<std::vector<uint32_t>> NodesAlong(const TopoDS_Edge& edge,
                                                const Handle(Poly_Triangulation) & triangulation) {
  const auto polygon = BRep_Tool::PolygonOnTriangulation(edge, triangulation, TopLoc_Location());
  if (!polygon || polygon->NbNodes() < 2 || std::ranges::count(polygon->Nodes(), 0) > 0) {
    return std::nullopt;
  }
  std::vector<uint32_t> nodes;
  nodes.reserve(polygon->NbNodes());
  for (const int node : polygon->Nodes()) nodes.push_back(static_cast<uint32_t>(node - 1));
  return nodes;
}

// The points of each edge that bounds the face; none for an edge that lacks one.
std::vector<EdgeRun> RunsOf(const TopoDS_Face& face,
                            const Handle(Poly_Triangulation) & triangulation) {
  std::vector<EdgeRun> runs;
  for (TopExp_Explorer it(face.Oriented(TopAbs_FORWARD), TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    const TopAbs_Orientation orientation = edge.Orientation();
    // An edge inside the face has triangles on both sides.
    if (orientation != TopAbs_FORWARD && orientation != TopAbs_REVERSED) continue;
    if (auto nodes = NodesAlong(edge, triangulation)) {
      runs.push_back({.nodes = std::move(*nodes), .forward = orientation == TopAbs_FORWARD});
    }
  }
  return runs;
}

// The triangles, mended where they do not meet the face's edges; corners count from 0.
std::vector<Corners> TrianglesOf(const TopoDS_Face& face,
                                 const Handle(Poly_Triangulation) & triangulation) {
  // The kernel hands out copies: each is held while it is read.
  const Handle(Poly_HArray1OfTriangle) corners = triangulation->MapTriangleArray();
  const Handle(TColgp_HArray1OfPnt2d) parameters = triangulation->MapUVNodeArray();
  std::vector<Corners> triangles;
  for (const Poly_Triangle& nodes : corners->Array1()) {
    triangles.push_back({static_cast<uint32_t>(nodes(1) - 1), static_cast<uint32_t>(nodes(2) - 1),
                         static_cast<uint32_t>(nodes(3) - 1)});
  }
  std::vector<PlanePoint> nodes;
  for (const gp_Pnt2d& node : parameters->Array1()) nodes.push_back({node.X(), node.Y()});
  MeetBoundary(nodes, RunsOf(face, triangulation), triangles);
  return triangles;
}

// The distance from the point of the surface nearest to `point`, as a few steps of Newton's method
// find it from `at`; it is never less than the true distance.
double DistanceNear(const GeomAdaptor_Surface& surface, const gp_Pnt& point, gp_XY at) {
  constexpr int kSteps = 12;
  double distance = surface.Value(at.X(), at.Y()).Distance(point);
  try {
    for (int step = 0; step < kSteps; ++step) {
      gp_Pnt on;
      gp_Vec du;
      gp_Vec dv;
      surface.D1(at.X(), at.Y(), on, du, dv);
      const gp_Vec off(on, point);
      const double uu = du.Dot(du);
      const double uv = du.Dot(dv);
      const double vv = dv.Dot(dv);
      const double determinant = uu * vv - uv * uv;
      if (!(determinant > 1e-12 * uu * vv)) break;  // at a pole, or a point of no tangent plane
      const double bu = off.Dot(du);
      const double bv = off.Dot(dv);
      at += gp_XY((vv * bu - uv * bv) / determinant, (uu * bv - uv * bu) / determinant);
      distance = std::min(distance, surface.Value(at.X(), at.Y()).Distance(point));
    }
  } catch (const Standard_Failure&) {
    // A step went where the surface has no value, as an offset surface may: the nearest so far.
  }
  return distance;
}

// The sides of the next piece continue those of the edge, if they are on the same faces.
bool Extend(EdgeMesh& edge, const std::vector<EdgeSide>& sides) {
  if (!std::ranges::equal(edge.sides, sides, {}, &EdgeSide::face, &EdgeSide::face)) return false;
  for (size_t i = 0; i < sides.size(); ++i) {
    std::vector<uint32_t>& points = edge.sides[i].points;
    points.insert(points.end(), sides[i].points.begin() + 1, sides[i].points.end());
  }
  return true;
}

}  // namespace

bool HasTriangles(const TopoDS_Face& face) {
  const Handle(Poly_Triangulation) triangulation = TriangulationOf(face);
  return triangulation && triangulation->MapTriangleArray();
}

double StrayOf(const TopoDS_Face& face, double within) {
  const Handle(Poly_Triangulation) triangulation = TriangulationOf(face);
  const Handle(TColgp_HArray1OfPnt) points = triangulation->MapNodeArray();
  const Handle(TColgp_HArray1OfPnt2d) parameters = triangulation->MapUVNodeArray();
  const GeomAdaptor_Surface surface(BRep_Tool::Surface(face));
  double stray = 0;
  const auto probe = [&](std::initializer_list<uint32_t> nodes) {
    gp_XYZ chord;
    gp_XY at;
    for (const uint32_t node : nodes) {
      chord += points->Value(static_cast<int>(node) + 1).XYZ() / static_cast<double>(nodes.size());
      at += parameters->Value(static_cast<int>(node) + 1).XY() / static_cast<double>(nodes.size());
    }
    gp_Pnt point;
    gp_Vec du;
    gp_Vec dv;
    surface.D1(at.X(), at.Y(), point, du, dv);
    // Across the surface, the way that a chord sags: true to the second order where the surface
    // curves little over the triangle. Where that is more than allowed, the nearest point of the
    // surface is sought.
    const gp_Vec off(point, gp_Pnt(chord));
    const gp_Vec normal = du.Crossed(dv);
    const double norm = normal.Magnitude();
    double across = norm > 0 ? std::abs(off.Dot(normal)) / norm : off.Magnitude();
    if (across > within) across = DistanceNear(surface, gp_Pnt(chord), at);
    stray = std::max(stray, across);
  };
  for (const auto& [a, b, c] : TrianglesOf(face, triangulation)) {
    for (const auto& nodes : {std::initializer_list<uint32_t>{a, b}, {b, c}, {c, a}, {a, b, c}}) {
      probe(nodes);
    }
  }
  return stray;
}

void AppendTriangles(const TopoDS_Face& face, FaceMesh& mesh) {
  const Handle(Poly_Triangulation) triangulation = TriangulationOf(face);
  const auto first = static_cast<uint32_t>(mesh.points.size());
  const Handle(TColgp_HArray1OfPnt) points = triangulation->MapNodeArray();
  const Handle(TColgp_HArray1OfPnt2d) parameters = triangulation->MapUVNodeArray();
  for (const gp_Pnt& point : *points) mesh.points.push_back(FromKernel(point));
  mesh.normals.resize(mesh.points.size());
  for (const Corners& nodes : TrianglesOf(face, triangulation)) {
    const Corners corners{first + nodes[0], first + nodes[1], first + nodes[2]};
    const VRNMathPoint& a = mesh.points[corners[0]];
    const VRNMathVector normal = Cross(mesh.points[corners[1]] - a, mesh.points[corners[2]] - a);
    if (normal == VRNMathVector()) continue;  // two of its corners are at a pole
    for (const uint32_t corner : corners) mesh.normals[corner] += normal;
    mesh.triangles.push_back(corners);
  }
  const GeomAdaptor_Surface surface(BRep_Tool::Surface(face));
  for (int node = 1; node <= points->Length(); ++node) {
    VRNMathVector& normal = mesh.normals[first + node - 1];
    normal = NormalAt(surface, parameters->Value(node), normal);
  }
}

void EdgeCollector::Add(const TopoDS_Face& face, size_t mesh_index, size_t first_point) {
  const Handle(Poly_Triangulation) triangulation = TriangulationOf(face);
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    const EdgeId source = builder_.SourceOf(edge);
    const auto nodes = source ? NodesAlong(edge, triangulation) : std::nullopt;
    if (!nodes) continue;
    EdgeSide side{static_cast<uint32_t>(mesh_index)};
    for (const uint32_t node : *nodes)
      side.points.push_back(static_cast<uint32_t>(first_point + node));
    double start = 0;
    double end = 0;
    BRep_Tool::Range(edge, start, end);
    std::vector<EdgeSide>& sides = pieces_[{source, start}];
    if (sides.empty() || (sides.size() == 1 && sides[0].points.size() == side.points.size())) {
      sides.push_back(std::move(side));
    }
  }
}

void EdgeCollector::AppendTo(std::vector<EdgeMesh>& edges) && {
  for (auto& [key, sides] : pieces_) {
    const ItemId item = key.first;
    if (edges.empty() || edges.back().item != item || !Extend(edges.back(), sides)) {
      edges.push_back({item, std::move(sides)});
    }
  }
}

}  // namespace pelorin::geometry
