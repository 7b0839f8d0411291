#pragma once

#include <optional>

#include "host/geometry/kernel/geometry_builder.h"

namespace pelorin::geometry {

bool IsBounded(const Geom_Curve& curve);

// Where a point is on a curve. Both ends of a closed curve are at one point: `at_start` chooses.
double ParameterOf(const Handle(Geom_Curve) & curve, const gp_Pnt& point, bool at_start,
                   double precision);

// The stretch that leads from one parameter to the other, the way the curve runs: on a closed
// curve across its joint if need be, and all the way round when they are equal. An open curve is
// run backwards if it must be. Nothing when the stretch has no length.
std::optional<Span> SpanBetween(const Handle(Geom_Curve) & curve, double from, double to,
                                double precision);

}  // namespace pelorin::geometry
