#pragma once

#include <GeomAdaptor_Surface.hxx>
#include <TopoDS_Face.hxx>

#include "host/geometry/kernel/geometry_builder.h"

namespace pelorin::geometry {

bool IsRuledAlongV(const GeomAdaptor_Surface& surface);

// The parameters that the face covers. Throws Unusable when it has no boundary.
Window WindowOf(const TopoDS_Face& face);

// The sum of the steps that the edges of a wire, or of the whole face, take in its parameters.
// Null for a closed boundary; a period long for one that goes round a surface without a seam.
gp_XY AdvanceOf(const TopoDS_Shape& boundary, const TopoDS_Face& face);

// Tight: they are not widened by tolerances, nor by the poles of B-splines.
VRNMathBox BoxOf(const Span& span);
VRNMathBox BoxOf(const TopoDS_Face& face);

}  // namespace pelorin::geometry
