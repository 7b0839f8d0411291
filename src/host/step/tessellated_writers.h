// The tessellated entities that meshes and annotations share. Only AP242 has them: in another
// schema each writer throws VRNError. Points are given in mm and written in the output unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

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

// Indexes are 1-based, as the file states them.
using TessIndexes = std::vector<std::int64_t>;

// An empty one, whose ITEMS are still to be added.
SdaiAppInstance* CreateSdaiTessellatedShapeRepresentation(SdaiModel& model, std::string_view name,
                                                          const SdaiAppInstance* context);

// A face on a shared list: `pnindex` picks its points from the list, and the triangles, strips and
// fans number those picks. A TRIANGULATED_FACE when there are only triangles, else a
// COMPLEX_TRIANGULATED_FACE, whose triangles become strips. `normals` are none, one or one a pick.
struct FaceMeshData {
  TessIndexes pnindex;
  std::span<const VRNMathVector> normals;
  std::vector<std::array<std::int64_t, 3>> triangles;
  std::vector<TessIndexes> strips;
  std::vector<TessIndexes> fans;
};
SdaiAppInstance* CreateSdaiFaceMesh(SdaiModel& model, std::string_view name,
                                    const SdaiAppInstance* coordinates, const FaceMeshData& face);
// Adds the points, and the triangles, strips and fans that number them, to a surface set that has
// a coordinates list of its own and no PNINDEX.
void AddFaceToSurfSet(SdaiAppInstance& set, std::span<const VRNMathPoint> points,
                      const FaceMeshData& face);

// TESSELLATED_SOLID, TESSELLATED_SHELL and TESSELLATED_WIRE, without items yet.
SdaiAppInstance* CreateSdaiSolidMesh(SdaiModel& model, std::string_view name);
SdaiAppInstance* CreateSdaiSurfacicMesh(SdaiModel& model, std::string_view name);
SdaiAppInstance* CreateSdaiWireMesh(SdaiModel& model, std::string_view name);

SdaiAppInstance* CreateSdaiEdgeMesh(SdaiModel& model, std::string_view name,
                                    const SdaiAppInstance* coordinates,
                                    const TessIndexes& line_strip);
// The sides number the points of each face, as its triangles do.
SdaiAppInstance* CreateSdaiConnectingEdgeMesh(
    SdaiModel& model, std::string_view name, const SdaiAppInstance* coordinates,
    const TessIndexes& line_strip, const SdaiAppInstance* face1, const TessIndexes& side1,
    const SdaiAppInstance* face2, const TessIndexes& side2);
SdaiAppInstance* CreateSdaiPointSet(SdaiModel& model, std::string_view name,
                                    const SdaiAppInstance* coordinates,
                                    const TessIndexes& point_list);

}  // namespace pelorin
