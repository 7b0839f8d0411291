#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <variant>
#include <vector>

#include "host/geometry/primitives.h"

namespace pelorin::geometry {

// A use of an edge, a face or a shell.
template <class Row>
struct Oriented {
  Index<Row> item;
  // Absent when the item is used directly, and not through an oriented edge, face or shell.
  std::optional<bool> orientation;

  bool IsForward() const { return orientation.value_or(true); }
  auto Fields() { return std::tie(item, orientation); }
};

struct Vertex {
  Label label;
  PointId point;

  auto Fields() { return std::tie(label, point); }
};

struct Edge {
  Label label;
  VertexId start;
  VertexId end;
  CurveId curve;
  bool same_sense = true;

  auto Fields() { return std::tie(label, start, end, curve, same_sense); }
};

struct EdgeLoop {
  std::vector<Oriented<Edge>> edges;

  auto Fields() { return std::tie(edges); }
};

struct VertexLoop {
  VertexId vertex;

  auto Fields() { return std::tie(vertex); }
};

struct PolyLoop {
  std::vector<PointId> points;

  auto Fields() { return std::tie(points); }
};

struct Loop {
  Label label;
  std::variant<EdgeLoop, VertexLoop, PolyLoop> path;

  auto Fields() { return std::tie(label, path); }
};

struct FaceBound {
  LoopId loop;
  bool orientation = true;
  bool is_outer = false;  // declared so; many files declare none

  auto Fields() { return std::tie(loop, orientation, is_outer); }
};

enum class FaceKind : uint8_t {
  kAdvanced,
  kFaceSurface,
  kPlain,  // has no surface: it lies in the plane of its poly loops
};

struct Face {
  Label label;
  FaceKind kind = FaceKind::kAdvanced;
  std::vector<FaceBound> bounds;
  SurfaceId surface;
  bool same_sense = true;

  auto Fields() { return std::tie(label, kind, bounds, surface, same_sense); }
};

enum class ShellKind : uint8_t { kClosed, kOpen, kFaceSet };

struct Shell {
  Label label;
  ShellKind kind = ShellKind::kClosed;
  std::vector<Oriented<Face>> faces;

  auto Fields() { return std::tie(label, kind, faces); }
};

enum class WireKind : uint8_t {
  kEdgeSet,      // has edges
  kWireShell,    // has loops
  kVertexShell,  // has one vertex loop
};

// A connected piece of a wireframe.
struct Wire {
  Label label;
  WireKind kind = WireKind::kEdgeSet;
  std::vector<Oriented<Edge>> edges;
  std::vector<LoopId> loops;

  auto Fields() { return std::tie(label, kind, edges, loops); }
};

}  // namespace pelorin::geometry
