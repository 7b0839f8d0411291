// The units of values whose meaning depends on their place: coordinates, and parameters.
#pragma once

#include "host/geometry/shape.h"
#include "host/step/units.h"

namespace pelorin::brep {

// Where a curve lies: in the space of a representation, or in the parameters of a surface. A value
// of the file times its factor is ours.
struct Space {
  UnitFactors units;
  double x_factor = 1;  // and that of z
  double y_factor = 1;
  bool is_2d = false;

  static Space Of(const UnitFactors& units) { return {units, units.length, units.length, false}; }
  // The space of that surface's parameters.
  static Space Of(const UnitFactors& units, const geometry::Shape& shape,
                  geometry::SurfaceId surface);

  // Circles stay circles only in a space that is uniform.
  bool IsUniform() const { return x_factor == y_factor; }
  bool IsUnscaled() const { return x_factor == 1 && y_factor == 1; }
  VRNMathVector FromFile(const VRNMathVector& v) const {
    return {v.x * x_factor, v.y * y_factor, v.z * x_factor};
  }
  VRNMathVector ToFile(const VRNMathVector& v) const {
    return {v.x / x_factor, v.y / y_factor, v.z / x_factor};
  }

  bool operator==(const Space&) const = default;
};

// The factor of a curve's parameter, which is an angle or has no unit.
double ParameterFactor(const UnitFactors& units, const geometry::Shape& shape,
                       geometry::CurveId curve);

}  // namespace pelorin::brep
