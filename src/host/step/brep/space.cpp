/*
 * Finds the factors that turn the parameters of curves and surfaces in a file into ours. The kind
 * of geometry decides, and a kind built on another asks that one in turn: an extrusion asks its
 * curve, a trimmed curve its basis. Such references must form no cycle, or the recursion would not
 * end.
 */
#include "host/step/brep/space.h"

#include <utility>

namespace pelorin::brep {
namespace {

using namespace geometry;

template <class Kind, class... Kinds>
constexpr bool kIsOneOf = (std::same_as<Kind, Kinds> || ...);

// Those of u and v, as ISO 10303-42 parameterises each kind of surface.
std::pair<double, double> ParameterFactors(const UnitFactors& units, const Shape& shape,
                                           SurfaceId id) {
  return std::visit(
      [&]<class Kind>(const Kind& surface) -> std::pair<double, double> {
        if constexpr (kIsOneOf<Kind, Plane>) {
          return {units.length, units.length};
        } else if constexpr (kIsOneOf<Kind, Cylinder, Cone>) {
          return {units.angle, units.length};
        } else if constexpr (kIsOneOf<Kind, Sphere, Torus>) {
          return {units.angle, units.angle};
        } else if constexpr (kIsOneOf<Kind, Extrusion>) {
          // v counts multiples of the extrusion's vector, which carries the length itself, so v
          // has no unit.
          return {ParameterFactor(units, shape, surface.curve), 1};
        } else if constexpr (kIsOneOf<Kind, Revolution>) {
          return {units.angle, ParameterFactor(units, shape, surface.curve)};
        } else if constexpr (kIsOneOf<Kind, BSplineSurface>) {
          return {1, 1};
        } else {
          // A kind not named above must have a `basis`, or this does not compile.
          return ParameterFactors(units, shape, surface.basis);
        }
      },
      shape[id].geometry);
}

}  // namespace

Space Space::Of(const UnitFactors& units, const Shape& shape, SurfaceId surface) {
  // With angles in degrees and lengths in inches, a cylinder gives about 0.01745 and 25.4, so its
  // space is not uniform, while a plane gives 25.4 twice and its space is.
  const auto [u, v] = ParameterFactors(units, shape, surface);
  return {units, u, v, true};
}

double ParameterFactor(const UnitFactors& units, const Shape& shape, CurveId id) {
  return std::visit(
      [&]<class Kind>(const Kind& curve) -> double {
        if constexpr (kIsOneOf<Kind, Circle, Ellipse>) {
          return units.angle;
        } else if constexpr (kIsOneOf<Kind, TrimmedCurve, OffsetCurve>) {
          return ParameterFactor(units, shape, curve.basis);
        } else if constexpr (kIsOneOf<Kind, PCurve, SurfaceCurve>) {
          return ParameterFactor(units, shape, curve.curve);
        } else {
          return 1;
        }
      },
      shape[id].geometry);
}

}  // namespace pelorin::brep
