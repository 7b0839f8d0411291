#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <variant>
#include <vector>

#include "host/geometry/curves.h"

// Surfaces, defined and parameterised as in ISO 10303-42. Lengths are in mm, angles in radians.
namespace pelorin::geometry {

struct Plane {
  Placement position;

  auto Fields() { return std::tie(position); }
};

struct Cylinder {
  Placement position;
  double radius = 0;

  auto Fields() { return std::tie(position, radius); }
};

struct Cone {
  Placement position;
  double radius = 0;
  double semi_angle = 0;

  auto Fields() { return std::tie(position, radius, semi_angle); }
};

struct Sphere {
  Placement position;
  double radius = 0;

  auto Fields() { return std::tie(position, radius); }
};

struct Torus {
  Placement position;
  double major_radius = 0;
  double minor_radius = 0;
  std::optional<bool> select_outer;  // of a degenerate torus

  auto Fields() { return std::tie(position, major_radius, minor_radius, select_outer); }
};

enum class SurfaceForm : uint8_t {
  kPlane,
  kCylindrical,
  kConical,
  kSpherical,
  kToroidal,
  kRevolution,
  kRuled,
  kGeneralisedCone,
  kQuadric,
  kLinearExtrusion,
  kUnspecified,
};

struct BSplineSurface {
  SplineKind kind = SplineKind::kWithKnots;
  SplineBasis u;
  SplineBasis v;
  uint32_t v_count = 0;             // poles in a row
  std::vector<VRNMathPoint> poles;  // row by row: pole (i, j) is at i * v_count + j
  std::vector<double> weights;      // one a pole; empty unless rational
  SurfaceForm form = SurfaceForm::kUnspecified;
  KnotType knot_type = KnotType::kUnspecified;
  Logical u_closed = Logical::kFalse;
  Logical v_closed = Logical::kFalse;
  Logical self_intersect = Logical::kFalse;

  size_t u_count() const { return v_count == 0 ? 0 : poles.size() / v_count; }
  auto Fields() {
    return std::tie(kind, u, v, v_count, poles, weights, form, knot_type, u_closed, v_closed,
                    self_intersect);
  }
};

// curve(u) + v * magnitude * unit direction: the magnitude is a length, v has no unit.
struct Extrusion {
  CurveId curve;
  VRNMathVector direction;
  double magnitude = 1;

  auto Fields() { return std::tie(curve, direction, magnitude); }
};

// u is the angle about the axis, v the parameter of the curve.
struct Revolution {
  CurveId curve;
  Placement axis;

  auto Fields() { return std::tie(curve, axis); }
};

struct OffsetSurface {
  SurfaceId basis;
  double distance = 0;
  Logical self_intersect = Logical::kFalse;

  auto Fields() { return std::tie(basis, distance, self_intersect); }
};

struct TrimmedSurface {
  SurfaceId basis;
  double u1 = 0;
  double u2 = 0;
  double v1 = 0;
  double v2 = 0;
  bool u_sense = true;
  bool v_sense = true;

  auto Fields() { return std::tie(basis, u1, u2, v1, v2, u_sense, v_sense); }
};

struct CurveBoundedSurface {
  SurfaceId basis;
  std::vector<CurveId> boundaries;  // closed composite curves
  bool implicit_outer = false;

  auto Fields() { return std::tie(basis, boundaries, implicit_outer); }
};

struct Surface {
  using Geometry = std::variant<Plane, Cylinder, Cone, Sphere, Torus, BSplineSurface, Extrusion,
                                Revolution, OffsetSurface, TrimmedSurface, CurveBoundedSurface>;

  Label label;
  Geometry geometry;

  auto Fields() { return std::tie(label, geometry); }
};

}  // namespace pelorin::geometry
