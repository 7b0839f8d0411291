#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <variant>
#include <vector>

#include "host/geometry/primitives.h"

// Curves, defined and parameterised as in ISO 10303-42. Lengths are in mm, angles in radians.
namespace pelorin::geometry {

// origin + u * magnitude * unit direction: the magnitude is a length, the parameter has no unit.
struct Line {
  VRNMathPoint origin;
  VRNMathVector direction;
  double magnitude = 1;

  auto Fields() { return std::tie(origin, direction, magnitude); }
};

struct Circle {
  Placement position;
  double radius = 0;

  auto Fields() { return std::tie(position, radius); }
};

struct Ellipse {
  Placement position;
  double semi_axis_1 = 0;
  double semi_axis_2 = 0;

  auto Fields() { return std::tie(position, semi_axis_1, semi_axis_2); }
};

struct Hyperbola {
  Placement position;
  double semi_axis = 0;
  double semi_imaginary_axis = 0;

  auto Fields() { return std::tie(position, semi_axis, semi_imaginary_axis); }
};

struct Parabola {
  Placement position;
  double focal_distance = 0;

  auto Fields() { return std::tie(position, focal_distance); }
};

struct Polyline {
  std::vector<PointId> points;

  auto Fields() { return std::tie(points); }
};

// Which subtype a B-spline is. Only kWithKnots stores knots; the others imply theirs.
enum class SplineKind : uint8_t { kWithKnots, kUniform, kQuasiUniform, kBezier };

// What a B-spline with knots says about them.
enum class KnotType : uint8_t { kUniform, kQuasiUniform, kPiecewiseBezier, kUnspecified };

enum class CurveForm : uint8_t {
  kPolyline,
  kCircularArc,
  kEllipticArc,
  kParabolicArc,
  kHyperbolicArc,
  kUnspecified,
};

// The basis of a B-spline in one parameter.
struct SplineBasis {
  int32_t degree = 0;
  std::vector<int32_t> multiplicities;
  std::vector<double> knots;

  auto Fields() { return std::tie(degree, multiplicities, knots); }
};

struct BSplineCurve {
  SplineKind kind = SplineKind::kWithKnots;
  SplineBasis basis;
  std::vector<VRNMathPoint> poles;
  std::vector<double> weights;  // one a pole; empty unless rational
  CurveForm form = CurveForm::kUnspecified;
  KnotType knot_type = KnotType::kUnspecified;
  Logical closed = Logical::kFalse;
  Logical self_intersect = Logical::kFalse;

  auto Fields() {
    return std::tie(kind, basis, poles, weights, form, knot_type, closed, self_intersect);
  }
};

// One end of a trimmed curve: a point, a parameter of the basis curve, or both.
struct Trim {
  std::optional<VRNMathPoint> point;
  std::optional<double> parameter;

  auto Fields() { return std::tie(point, parameter); }
};

enum class TrimPreference : uint8_t { kCartesian, kParameter, kUnspecified };

struct TrimmedCurve {
  CurveId basis;
  Trim start;
  Trim end;
  bool sense_agreement = true;
  TrimPreference master = TrimPreference::kUnspecified;

  auto Fields() { return std::tie(basis, start, end, sense_agreement, master); }
};

enum class Transition : uint8_t {
  kDiscontinuous,
  kContinuous,
  kSameGradient,
  kSameGradientSameCurvature,
};

struct CurveSegment {
  CurveId curve;
  bool same_sense = true;
  Transition transition = Transition::kContinuous;
  std::optional<double> parameter_length;  // of a reparametrised segment

  auto Fields() { return std::tie(curve, same_sense, transition, parameter_length); }
};

enum class CompositeKind : uint8_t { kPlain, kOnSurface, kBoundary, kOuterBoundary };

struct CompositeCurve {
  CompositeKind kind = CompositeKind::kPlain;
  std::vector<CurveSegment> segments;
  Logical self_intersect = Logical::kFalse;

  auto Fields() { return std::tie(kind, segments, self_intersect); }
};

struct OffsetCurve {
  CurveId basis;
  double distance = 0;
  std::optional<VRNMathVector> reference;  // absent in two dimensions
  Logical self_intersect = Logical::kFalse;

  auto Fields() { return std::tie(basis, distance, reference, self_intersect); }
};

// A two-dimensional curve in the parameters of a surface, as those are in mm and radians.
struct PCurve {
  SurfaceId surface;
  CurveId curve;

  auto Fields() { return std::tie(surface, curve); }
};

enum class SurfaceCurveKind : uint8_t { kPlain, kSeam, kIntersection, kBounded };
enum class SurfaceCurveMaster : uint8_t { kCurve3d, kPCurve1, kPCurve2 };

struct SurfaceCurve {
  SurfaceCurveKind kind = SurfaceCurveKind::kPlain;
  CurveId curve;
  std::vector<std::variant<CurveId, SurfaceId>> associated;  // a curve here is a PCurve
  SurfaceCurveMaster master = SurfaceCurveMaster::kCurve3d;

  auto Fields() { return std::tie(kind, curve, associated, master); }
};

struct Curve {
  using Geometry = std::variant<Line, Circle, Ellipse, Hyperbola, Parabola, Polyline, BSplineCurve,
                                TrimmedCurve, CompositeCurve, OffsetCurve, PCurve, SurfaceCurve>;

  Label label;
  Geometry geometry;
  bool is_2d = false;  // every z is then 0

  auto Fields() { return std::tie(label, geometry, is_2d); }
};

}  // namespace pelorin::geometry
