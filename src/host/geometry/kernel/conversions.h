#pragma once

#include <Standard_Handle.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <utility>

#include "host/geometry/primitives.h"

// Between the host's maths and the kernel's. Values have been checked before they come here.
namespace pelorin::geometry {

// The kernel's make_shared.
template <class Object, class... Arguments>
Handle(Object) Make(Arguments&&... arguments) {
  return new Object(std::forward<Arguments>(arguments)...);
}

inline gp_Pnt ToPoint(const VRNMathPoint& p) { return {p.x, p.y, p.z}; }

inline gp_Dir ToDirection(const VRNMathVector& v) {
  const VRNMathVector unit = Normalized(v).value();
  return {unit.x, unit.y, unit.z};
}

inline gp_Ax2 ToAxes(const Placement& placement) {
  const VRNMath3x3Matrix axes = placement.Frame().GetMatrix();
  return {ToPoint(placement.location), ToDirection(axes.Column(2)), ToDirection(axes.Column(0))};
}

// A point, a vector or a direction.
VRNMathVector FromKernel(const auto& xyz) { return {xyz.X(), xyz.Y(), xyz.Z()}; }

}  // namespace pelorin::geometry
