#include "host/step/tessellated_writers.h"

#include <array>

#include "host/sdai/sdai.h"
#include "host/step/units.h"

namespace pelorin {
namespace {

std::array<double, 3> Triple(const VRNMathVector& v) { return {v.x, v.y, v.z}; }

}  // namespace

SdaiAppInstance* CreateSdaiCoordinatesList(SdaiModel& model, std::string_view name,
                                           std::span<const VRNMathPoint> points) {
  const double unit = MillimetresPerOutputUnit();
  return Make(model, "COORDINATES_LIST")
      .Set("NAME", name)
      .Set("NPOINTS", points.size())
      .Set("POSITION_COORDS",
           ListOf(points, [unit](const VRNMathPoint& point) { return Triple(point / unit); }));
}

size_t PopulateSdaiCoordinatesList(SdaiAppInstance& list, std::span<const VRNMathPoint> points) {
  const size_t before = list.GetAttr("POSITION_COORDS").AsAggregate().size();
  const double unit = MillimetresPerOutputUnit();
  for (const VRNMathPoint& point : points) list.AddMember("POSITION_COORDS", Triple(point / unit));
  list.PutAttr("NPOINTS", before + points.size());
  return before;
}

SdaiAppInstance* CreateSdaiTesselatedNode(SdaiModel& model, std::string_view name,
                                          const SdaiAppInstance* location) {
  return Make(model, "REPOSITIONED_TESSELLATED_ITEM+TESSELLATED_GEOMETRIC_SET")
      .Set("NAME", name)
      .Set("LOCATION", location)
      .Set("CHILDREN", {});
}

SdaiAppInstance* CreateSdaiTessCurveSet(SdaiModel& model, std::string_view name,
                                        std::span<const VRNMathPoint> line) {
  const SdaiAppInstance* coordinates = CreateSdaiCoordinatesList(model, "", line);
  return Make(model, "TESSELLATED_CURVE_SET")
      .Set("NAME", name)
      .Set("COORDINATES", coordinates)
      .Add("LINE_STRIPS", ListOf(line.size(), [](size_t i) { return i + 1; }));
}

SdaiAppInstance* CreateSdaiSurfaceSet(SdaiModel& model, std::string_view name,
                                      const SdaiAppInstance* coordinates) {
  return Make(model, "COMPLEX_TRIANGULATED_SURFACE_SET")
      .Set("NAME", name)
      .Set("COORDINATES", coordinates)
      .Set("PNMAX", 0)
      .Set("NORMALS", {})
      .Set("PNINDEX", {})
      .Set("TRIANGLE_STRIPS", {})
      .Set("TRIANGLE_FANS", {});
}

SdaiAppInstance* CreateSdaiSurfaceSet(SdaiModel& model, std::string_view name,
                                      const FilledRegion& region, const VRNMathVector& normal) {
  const auto as_strip = [](const FilledRegion::Triangle& triangle) {
    return std::array{triangle[0] + 1, triangle[1] + 1, triangle[2] + 1};
  };
  const SdaiAppInstance* coordinates = CreateSdaiCoordinatesList(model, "", region.points);
  return SdaiBuilder(CreateSdaiSurfaceSet(model, name, coordinates))
      .Set("PNMAX", region.points.size())
      .Add("NORMALS", Triple(normal))
      .Set("TRIANGLE_STRIPS", ListOf(region.triangles, as_strip));
}

}  // namespace pelorin
