#pragma once

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>

#include "host/geometry/surfaces.h"

namespace pelorin::geometry {

// The kernel's form of a B-spline in which FindFault has found nothing.
Handle(Geom_BSplineCurve) MakeSpline(const BSplineCurve& spline);
Handle(Geom_BSplineSurface) MakeSpline(const BSplineSurface& spline);

}  // namespace pelorin::geometry
