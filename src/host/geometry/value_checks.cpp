/*
 * Finds the first fault in the values of a single point, curve, surface, mapped item or placement.
 * FindFault looks for numbers that are too large and, for all but points, applies the rules of the
 * kind; for a variant, std::visit picks the overload of Of. A Fault is empty when the rule holds,
 * and otherwise views a string literal. No shape is passed in, so the rows that an item refers to
 * are not examined with it.
 */
#include <algorithm>
#include <cmath>
#include <concepts>
#include <numbers>

#include "host/geometry/checks.h"
#include "host/geometry/field_walk.h"

namespace pelorin::geometry {
namespace {

using Fault = std::optional<std::string_view>;

// A million kilometres: beyond any model, and small enough for products of several to be finite.
constexpr double kLargestNumber = 1e12;

struct MagnitudeCheck {
  bool sound = true;

  // NaN compares false, so it fails here along with the infinities.
  void operator()(std::same_as<double> auto value) { sound &= std::abs(value) <= kLargestNumber; }
  void operator()(const std::same_as<VRNMathVector> auto& v) {
    for (const double coordinate : {v.x, v.y, v.z}) (*this)(coordinate);
  }
};

Fault Unless(bool sound, std::string_view fault) { return sound ? Fault() : Fault(fault); }

// The list is built before the call, so its checks all run even when an early one fails, and each
// must cope with values that another rejects. The order only decides which fault is reported.
Fault FirstOf(std::initializer_list<Fault> faults) {
  const auto* found = std::ranges::find_if(faults, &Fault::has_value);
  return found == faults.end() ? Fault() : *found;
}

Fault OfMagnitudes(const auto& item) {
  MagnitudeCheck check;
  WalkFields(item, check);
  return Unless(check.sound, "it holds a number that is too large");
}

Fault OfDirection(const std::optional<VRNMathVector>& direction) {
  return Unless(!direction || Normalized(*direction), "a direction is null");
}

Fault OfRadius(double radius) { return Unless(radius > 0, "its radius is not positive"); }

Fault OfVector(const VRNMathVector& direction, double magnitude) {
  return FirstOf({OfDirection(direction), Unless(magnitude >= 0, "its magnitude is negative")});
}

// The multiplicities must add up to poles + degree + 1. A cubic with 4 poles needs 4 + 3 + 1 = 8,
// for example two knots with multiplicity 4 each.
Fault OfKnots(const SplineBasis& basis, size_t pole_count) {
  if (basis.knots.size() < 2 || basis.knots.size() != basis.multiplicities.size()) {
    return "its knots do not fit their multiplicities";
  }
  // The size test above makes front() and back() valid. Equal neighbours pass as long as the first
  // and last knots differ.
  if (!std::ranges::is_sorted(basis.knots) || basis.knots.front() == basis.knots.back()) {
    return "its knots do not increase";
  }
  int64_t sum = 0;
  for (const int32_t multiplicity : basis.multiplicities) {
    if (multiplicity < 1) return "a multiplicity is not positive";
    sum += multiplicity;
  }
  return Unless(sum == static_cast<int64_t>(pole_count) + basis.degree + 1,
                "its knots do not fit its poles");
}

Fault OfBasis(SplineKind kind, const SplineBasis& basis, size_t pole_count) {
  // Testing the degree first keeps a negative one from becoming a huge size_t in the cast, and a
  // zero one from reaching the % below.
  if (basis.degree < 1 || pole_count <= static_cast<size_t>(basis.degree)) {
    return "its degree does not fit its poles";
  }
  if (kind == SplineKind::kWithKnots) return OfKnots(basis, pole_count);
  // Bezier segments share their end poles: with degree 3, 7 poles give 6 % 3 = 0 and make two
  // segments, while 6 poles leave 5 % 3 = 2 and fail.
  return Unless(kind != SplineKind::kBezier || (pole_count - 1) % basis.degree == 0,
                "its degree does not fit its poles");
}

Fault OfWeights(const auto& spline) {
  return FirstOf({Unless(spline.weights.empty() || spline.weights.size() == spline.poles.size(),
                         "its weights do not fit its poles"),
                  Unless(std::ranges::all_of(spline.weights, [](double w) { return w > 0; }),
                         "a weight is not positive")});
}

Fault Of(const Placement& placement) {
  return FirstOf({OfDirection(placement.axis), OfDirection(placement.reference)});
}

Fault Of(const TransformationOperator& target) {
  return FirstOf({OfDirection(target.axis_1), OfDirection(target.axis_2),
                  OfDirection(target.axis_3),
                  Unless(target.scale.value_or(1) > 0, "its scale is not positive")});
}

Fault Of(const Line& line) { return OfVector(line.direction, line.magnitude); }

Fault Of(const Circle& circle) { return FirstOf({Of(circle.position), OfRadius(circle.radius)}); }

Fault Of(const Ellipse& ellipse) {
  return FirstOf(
      {Of(ellipse.position), OfRadius(ellipse.semi_axis_1), OfRadius(ellipse.semi_axis_2)});
}

Fault Of(const Hyperbola& hyperbola) {
  return FirstOf({Of(hyperbola.position), OfRadius(hyperbola.semi_axis),
                  OfRadius(hyperbola.semi_imaginary_axis)});
}

Fault Of(const Parabola& parabola) {
  return FirstOf(
      {Of(parabola.position), Unless(parabola.focal_distance != 0, "its focal distance is 0")});
}

Fault Of(const Polyline& polyline) {
  return Unless(polyline.points.size() >= 2, "it has fewer than two points");
}

Fault Of(const BSplineCurve& spline) {
  return FirstOf({OfBasis(spline.kind, spline.basis, spline.poles.size()), OfWeights(spline)});
}

// Each end needs a point or a parameter; one of the two is enough.
Fault Of(const TrimmedCurve& trimmed) {
  const auto is_given = [](const Trim& trim) { return trim.point || trim.parameter; };
  return Unless(is_given(trimmed.start) && is_given(trimmed.end), "a trim is missing");
}

Fault Of(const CompositeCurve& composite) {
  return Unless(!composite.segments.empty(), "it has no segments");
}

Fault Of(const OffsetCurve& offset) { return OfDirection(offset.reference); }
// No rules of their own, but std::visit in OfAny needs an overload for each kind in the variant.
Fault Of(const PCurve&) { return std::nullopt; }
Fault Of(const SurfaceCurve&) { return std::nullopt; }

Fault Of(const Plane& plane) { return Of(plane.position); }

Fault Of(const Cylinder& cylinder) {
  return FirstOf({Of(cylinder.position), OfRadius(cylinder.radius)});
}

// A radius of 0 is allowed and puts the apex at the position. The angle may be negative, but 0
// would make a cylinder and a right angle a plane.
Fault Of(const Cone& cone) {
  return FirstOf({Of(cone.position), Unless(cone.radius >= 0, "its radius is negative"),
                  Unless(cone.semi_angle != 0 && std::abs(cone.semi_angle) < std::numbers::pi / 2,
                         "its angle is not acute")});
}

Fault Of(const Sphere& sphere) { return FirstOf({Of(sphere.position), OfRadius(sphere.radius)}); }

// Some systems give the inner sheet of a degenerate torus as a negative major radius.
Fault Of(const Torus& torus) {
  // The major radius is tested only as part of the sum: -2 and 3 give 1 and pass, while -3 and 3
  // give 0 and fail.
  return FirstOf({Of(torus.position), OfRadius(torus.minor_radius),
                  OfRadius(torus.major_radius + torus.minor_radius)});
}

// Each basis is tested against the poles in its own direction, u_count() along u and v_count along
// v.
Fault Of(const BSplineSurface& spline) {
  return FirstOf({Unless(spline.u_count() * spline.v_count == spline.poles.size(),
                         "its rows of poles differ in length"),
                  OfBasis(spline.kind, spline.u, spline.u_count()),
                  OfBasis(spline.kind, spline.v, spline.v_count), OfWeights(spline)});
}

Fault Of(const Extrusion& extrusion) { return OfVector(extrusion.direction, extrusion.magnitude); }
Fault Of(const Revolution& revolution) { return Of(revolution.axis); }
Fault Of(const OffsetSurface&) { return std::nullopt; }

// Trims may run downwards; only equal ones, which leave no area, are refused.
Fault Of(const TrimmedSurface& trimmed) {
  return Unless(trimmed.u1 != trimmed.u2 && trimmed.v1 != trimmed.v2, "its trims coincide");
}

Fault Of(const CurveBoundedSurface& bounded) {
  return Unless(!bounded.boundaries.empty(), "it has no boundary");
}

// Magnitudes stand first, so a number that is too large is reported ahead of a fault in the rules
// of the kind.
template <class... Kinds>
Fault OfAny(const std::variant<Kinds...>& item) {
  return FirstOf({OfMagnitudes(item), std::visit([](const auto& kind) { return Of(kind); }, item)});
}

}  // namespace

Fault FindFault(const Point& point) { return OfMagnitudes(point.position); }
Fault FindFault(const Curve& curve) { return OfAny(curve.geometry); }
Fault FindFault(const Surface& surface) { return OfAny(surface.geometry); }
Fault FindFault(const MappedItem& item) { return OfAny(item.target); }
Fault FindFault(const Placement& placement) {
  return FirstOf({OfMagnitudes(placement), Of(placement)});
}

}  // namespace pelorin::geometry
