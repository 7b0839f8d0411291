// The tessellated entities that meshes and annotations share. Only AP242 has them: in another
// schema each writer throws VRNError. Points are given in mm and written in the output unit.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "host/math/outlines.h"
#include "host/math/transformation.h"

namespace pelorin {

class SdaiAppInstance;
class SdaiModel;

SdaiAppInstance* CreateSdaiCoordinatesList(SdaiModel& model, std::string_view name,
                                           std::span<const VRNMathPoint> points = {});
// Appends, and gives the number of points that the list had before.
size_t PopulateSdaiCoordinatesList(SdaiAppInstance& list, std::span<const VRNMathPoint> points);

// A repositioned TESSELLATED_GEOMETRIC_SET, whose CHILDREN are still to be added.
SdaiAppInstance* CreateSdaiTesselatedNode(SdaiModel& model, std::string_view name,
                                          const SdaiAppInstance* location);

// A TESSELLATED_CURVE_SET of one line, with a coordinates list of its own.
SdaiAppInstance* CreateSdaiTessCurveSet(SdaiModel& model, std::string_view name,
                                        std::span<const VRNMathPoint> line);

// A COMPLEX_TRIANGULATED_SURFACE_SET on that list, with no points, normals or triangles yet.
SdaiAppInstance* CreateSdaiSurfaceSet(SdaiModel& model, std::string_view name,
                                      const SdaiAppInstance* coordinates);
// The same for a flat region, with a coordinates list of its own and no PNINDEX.
SdaiAppInstance* CreateSdaiSurfaceSet(SdaiModel& model, std::string_view name,
                                      const FilledRegion& region, const VRNMathVector& normal);

}  // namespace pelorin
