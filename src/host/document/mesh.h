// Tessellated geometry: a tree of placed nodes whose leaves show bodies made of triangles, lines
// and points. A body that several leaves show is stored once, and so is a node that several nodes
// hold: it is placed by each of them. Lengths are in mm.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "host/document/style.h"
#include "host/math/transformation.h"

namespace pelorin {

enum class MeshBodyKind : std::uint8_t {
  kSolid = 2,
  kShell = 3,
  kSurfaceSet = 4,  // its faces are one set of triangles
  kWire = 5,
  kPoints = 6,
};

// The exact surface that a face was made from, when it is one of these.
struct MeshSurface {
  enum class Kind : std::uint8_t { kPlane = 1, kCylinder = 2, kCone = 3, kSphere = 4 };

  Kind kind = Kind::kPlane;
  VRNMathPoint location;  // the apex of a cone
  VRNMathVector axis{0, 0, 1};
  double radius = 0;      // of a cylinder or a sphere
  double semi_angle = 0;  // of a cone, in radians

  bool operator==(const MeshSurface&) const = default;
  auto Fields() { return std::tie(kind, location, axis, radius, semi_angle); }
};

using MeshTriangle = std::array<std::uint32_t, 3>;
// A strip or a fan: each point after the second adds a triangle.
using MeshRun = std::vector<std::uint32_t>;

struct MeshFace {
  std::vector<VRNMathPoint> points;
  std::vector<VRNMathVector> normals;  // none, one for the whole face, or one a point
  // The indexes are into `points`.
  std::vector<MeshTriangle> triangles;
  std::vector<MeshRun> strips;
  std::vector<MeshRun> fans;
  std::optional<MeshSurface> surface;
  std::optional<SurfaceStyle> style;  // else its body's
  std::int64_t id = 0;                // of the geometry, unique in its tree

  std::uint64_t TriangleCount() const;
  // Calls `visit` with the three points of every triangle, strips and fans included.
  template <class Visit>
  void ForEachTriangle(Visit visit) const;

  auto Fields() { return std::tie(points, normals, triangles, strips, fans, surface, style, id); }
};

// The polyline of an edge, as points of one of the faces that it bounds.
struct MeshEdgeSide {
  std::uint32_t face = 0;             // in MeshBody::faces
  std::vector<std::uint32_t> points;  // in that face's points

  auto Fields() { return std::tie(face, points); }
};

struct MeshEdge {
  std::vector<VRNMathPoint> points;
  // Two for an edge between faces, which coincide with `points` point by point; else none.
  std::vector<MeshEdgeSide> sides;
  std::int64_t id = 0;

  auto Fields() { return std::tie(points, sides, id); }
};

// A polyline of a wire.
struct MeshLine {
  std::vector<VRNMathPoint> points;
  std::optional<CurveStyle> style;  // else its body's
  std::int64_t id = 0;

  auto Fields() { return std::tie(points, style, id); }
};

struct MeshBody {
  MeshBodyKind kind = MeshBodyKind::kSolid;
  std::vector<MeshFace> faces;
  std::vector<MeshEdge> edges;
  std::vector<MeshLine> lines;       // of a wire
  std::vector<VRNMathPoint> points;  // of a point set
  Style style;
  std::int64_t id = 0;

  auto Fields() { return std::tie(kind, faces, edges, lines, points, style, id); }
};

struct MeshNode {
  VRNUnicodeString name;
  VRNMathTransformation placement;  // in its parent
  std::optional<std::uint32_t> body;
  std::vector<std::uint32_t> children;  // each of a higher index than this node
  std::optional<SurfaceStyle> style;    // of all below that has none of its own
  bool shown = true;

  auto Fields() { return std::tie(name, placement, body, children, style, shown); }
};

// Sums over every placed body, in the coordinates of the tree.
struct MeshMeasures {
  std::uint64_t facets = 0;
  double area = 0;
  VRNMathPoint centroid;  // of the area
  // What the faces of solid bodies enclose, which is their volume where they close.
  double volume = 0;
  VRNMathPoint volume_centroid;
  std::uint64_t segments = 0;
  double length = 0;
  VRNMathPoint wire_centroid;
  VRNMathBox box;
};

// What a walk of a tree takes in.
enum class MeshScope : std::uint8_t {
  kShown,  // what is seen: nothing below a node that is not shown
  kAll,    // hidden nodes too, as the measures of a part take in its hidden bodies
};

struct MeshTree {
  // Of the tree of nodes, on every road: a file's nested sets, a stored tree, and the tree made of
  // an assembly, which places each level of products in two nodes (the instance's and the
  // product's) above the nodes of each part's own mesh.
  static constexpr int kMaxDepth = 1200;

  std::vector<MeshBody> bodies;
  std::vector<MeshNode> nodes;
  std::vector<std::uint32_t> roots;  // nodes

  bool IsEmpty() const { return roots.empty(); }

  // Of the whole tree, or of what is shown of it, each shared node measured once and placed where
  // it is used. The first call for a scope measures; it throws TooManyPlacements when the tree
  // turns its nodes in too many ways.
  const MeshMeasures& Measured(MeshScope scope = MeshScope::kShown) const;
  // The same for one body where it stands.
  static MeshMeasures Measure(const MeshBody& body, const VRNMathTransformation& placement);

  // What is wrong with a tree that was loaded; everything else relies on there being nothing.
  std::optional<std::string> FindFault() const;

  auto Fields() { return std::tie(bodies, nodes, roots); }

  // Turns a tree whose nodes were made children first, each after all that it holds, into one
  // where each comes before them. Each node's children keep their order.
  void PutParentsFirst();

 private:
  // By scope.
  mutable std::array<std::optional<MeshMeasures>, 2> measures_;
};

template <class Visit>
void MeshFace::ForEachTriangle(Visit visit) const {
  for (const MeshTriangle& triangle : triangles) {
    visit(points[triangle[0]], points[triangle[1]], points[triangle[2]]);
  }
  // Every other triangle of a strip takes its first two corners the other way round, so that each
  // turns as the first one does.
  for (const MeshRun& strip : strips) {
    for (size_t i = 2; i < strip.size(); ++i) {
      const bool odd = i % 2 == 1;
      visit(points[strip[odd ? i - 1 : i - 2]], points[strip[odd ? i - 2 : i - 1]],
            points[strip[i]]);
    }
  }
  for (const MeshRun& fan : fans) {
    for (size_t i = 2; i < fan.size(); ++i) {
      visit(points[fan[0]], points[fan[i - 1]], points[fan[i]]);
    }
  }
}

}  // namespace pelorin
