#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "host/geometry/table.h"
#include "host/math/transformation.h"
#include "host/math/vector.h"

namespace pelorin::geometry {

struct Body;
struct Curve;
struct Edge;
struct Face;
struct Loop;
struct Map;
struct Point;
struct Shell;
struct Surface;
struct Vertex;
struct Wire;

using BodyId = Index<Body>;
using CurveId = Index<Curve>;
using EdgeId = Index<Edge>;
using FaceId = Index<Face>;
using LoopId = Index<Loop>;
using MapId = Index<Map>;
using NameId = Index<std::string>;
using PointId = Index<Point>;
using ShellId = Index<Shell>;
using SurfaceId = Index<Surface>;
using VertexId = Index<Vertex>;
using WireId = Index<Wire>;

// The number of the instance that an item was read from; 0 when it was not read from a file.
using InstanceNumber = int64_t;

struct Label {
  NameId name;  // none for the empty name
  InstanceNumber source = 0;

  auto Fields() { return std::tie(name, source); }
};

enum class Logical : uint8_t { kFalse, kTrue, kUnknown };

// A point with an identity: that of a vertex, a corner of poly loops, a member of a set.
struct Point {
  Label label;
  VRNMathPoint position;

  auto Fields() { return std::tie(label, position); }
};

// Directions are as they were given: not normalised, and not necessarily perpendicular.
struct Placement {
  VRNMathPoint location;
  std::optional<VRNMathVector> axis;       // always absent in two dimensions
  std::optional<VRNMathVector> reference;  // always absent for a mere axis

  VRNMathTransformation Frame() const {
    return VRNMathTransformation::Frame(location, axis, reference);
  }
  auto Fields() { return std::tie(location, axis, reference); }
};

}  // namespace pelorin::geometry
