#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "host/geometry/curves.h"
#include "host/geometry/item_id.h"
#include "host/geometry/surfaces.h"
#include "host/geometry/topology.h"

namespace pelorin::geometry {

struct Solid {
  Oriented<Shell> outer;
  std::vector<Oriented<Shell>> voids;
  bool faceted = false;

  auto Fields() { return std::tie(outer, voids, faceted); }
};

struct SurfaceModel {
  std::vector<Oriented<Shell>> shells;
  bool face_based = false;  // and not shell-based

  auto Fields() { return std::tie(shells, face_based); }
};

struct Wireframe {
  std::vector<WireId> wires;
  bool shell_based = false;  // and not edge-based

  auto Fields() { return std::tie(wires, shell_based); }
};

struct GeometricSet {
  using Member = std::variant<PointId, CurveId, SurfaceId>;

  std::vector<Member> members;
  bool is_curve_set = false;

  auto Fields() { return std::tie(members, is_curve_set); }
};

// A Cartesian transformation operator: unlike a placement it may mirror and scale.
struct TransformationOperator {
  VRNMathPoint origin;
  std::optional<VRNMathVector> axis_1;
  std::optional<VRNMathVector> axis_2;
  std::optional<VRNMathVector> axis_3;
  std::optional<double> scale;

  auto Fields() { return std::tie(origin, axis_1, axis_2, axis_3, scale); }
};

// The bodies of a map, moved from the map's origin to the target.
struct MappedItem {
  MapId map;
  std::variant<Placement, TransformationOperator> target;

  auto Fields() { return std::tie(map, target); }
};

struct Body {
  using Content = std::variant<Solid, SurfaceModel, Wireframe, GeometricSet, MappedItem>;

  Label label;
  Content content;
  // The faces, shells or members that could not be read. With any, no measure of it is whole.
  std::vector<InstanceNumber> lost;

  auto Fields() { return std::tie(label, content, lost); }
};

// A representation that mapped items place, any number of times.
struct Map {
  Label label;
  Placement origin;
  std::vector<BodyId> bodies;

  auto Fields() { return std::tie(label, origin, bodies); }
};

// The exact geometry of one part, as it was read, in mm and radians. An item that several others
// use is one row that they all name. Rows that `roots` does not lead to are no part of the shape.
struct Shape {
  std::vector<BodyId> roots;
  std::optional<double> uncertainty;  // the distance below which points are the same
  std::vector<InstanceNumber> lost;   // bodies that could not be read at all

  Table<Body> bodies;
  Table<Map> maps;
  Table<Shell> shells;
  Table<Wire> wires;
  Table<Face> faces;
  Table<Loop> loops;
  Table<Edge> edges;
  Table<Vertex> vertices;
  Table<Surface> surfaces;
  Table<Curve> curves;
  Table<Point> points;
  Table<std::string> names;

  const Body& operator[](BodyId id) const { return bodies[id]; }
  const Map& operator[](MapId id) const { return maps[id]; }
  const Shell& operator[](ShellId id) const { return shells[id]; }
  const Wire& operator[](WireId id) const { return wires[id]; }
  const Face& operator[](FaceId id) const { return faces[id]; }
  const Loop& operator[](LoopId id) const { return loops[id]; }
  const Edge& operator[](EdgeId id) const { return edges[id]; }
  const Vertex& operator[](VertexId id) const { return vertices[id]; }
  const Surface& operator[](SurfaceId id) const { return surfaces[id]; }
  const Curve& operator[](CurveId id) const { return curves[id]; }
  const Point& operator[](PointId id) const { return points[id]; }

  bool IsEmpty() const { return roots.empty(); }
  std::string_view NameOf(const Label& label) const {
    return label.name ? std::string_view(names[label.name]) : std::string_view();
  }
  // Null when the shape has no such item.
  const Label* LabelOf(ItemId item) const;

  auto Fields() {
    return std::tie(roots, uncertainty, lost, bodies, maps, shells, wires, faces, loops, edges,
                    vertices, surfaces, curves, points, names);
  }
};

// The frame that the operator puts a map's origin on: scaled, and mirrored where it says so.
VRNMathTransformation FrameOf(const TransformationOperator& target);
// Takes the bodies of the item's map to where the item puts them.
VRNMathTransformation PlacementOf(const Shape& shape, const MappedItem& item);

// A body counts once for each place where it stands. Counts stop at the largest uint64_t.
struct Counts {
  uint64_t solids = 0;
  uint64_t faces = 0;
};
Counts CountPlaced(const Shape& shape);

}  // namespace pelorin::geometry
