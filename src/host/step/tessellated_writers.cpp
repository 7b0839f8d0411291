/*
 * Builds tessellated entities with Make, points being divided by the output unit on their way into
 * a COORDINATES_LIST that the other entities index from 1. A face can be written whole on a shared
 * list by CreateSdaiFaceMesh, which picks its points through PNINDEX. Or a surface set is made
 * empty by CreateSdaiSurfaceSet and grown by AddFaceToSurfSet, which appends points and shifts the
 * face's indexes to match.
 */
#include "host/step/tessellated_writers.h"

#include <array>

#include "host/sdai/sdai.h"
#include "host/step/units.h"

namespace pelorin {
namespace {

// Does not scale: points are divided by the unit beforehand, while normals are directions and go
// in as they are.
std::array<double, 3> Triple(const VRNMathVector& v) { return {v.x, v.y, v.z}; }

}  // namespace

SdaiAppInstance* CreateSdaiCoordinatesList(SdaiModel& model, std::string_view name,
                                           std::span<const VRNMathPoint> points) {
  // With inches as the output unit this is 25.4, so a coordinate of 50.8 mm is written as 2.
  const double unit = MillimetresPerOutputUnit();
  return Make(model, "COORDINATES_LIST")
      .Set("NAME", name)
      .Set("NPOINTS", points.size())
      .Set("POSITION_COORDS",
           ListOf(points, [unit](const VRNMathPoint& point) { return Triple(point / unit); }));
}

size_t PopulateSdaiCoordinatesList(SdaiAppInstance& list, std::span<const VRNMathPoint> points) {
  // Read before the loop, since it is both the result and the base of NPOINTS. A list of 4 points
  // given 3 more ends with NPOINTS 7 and returns 4.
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
  // Five points give the single strip 1, 2, 3, 4, 5. No index returns to 1, so a closed line has
  // to repeat its first point.
  return Make(model, "TESSELLATED_CURVE_SET")
      .Set("NAME", name)
      .Set("COORDINATES", coordinates)
      .Add("LINE_STRIPS", ListOf(line.size(), [](size_t i) { return i + 1; }));
}

SdaiAppInstance* CreateSdaiSurfaceSet(SdaiModel& model, std::string_view name,
                                      const SdaiAppInstance* coordinates) {
  // The lists are set empty so that AddFaceToSurfSet can take the size of NORMALS and append to
  // them.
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
  // A region numbers its points from 0 and the file from 1: triangle 0, 1, 2 becomes 1, 2, 3.
  const auto as_strip = [](const FilledRegion::Triangle& triangle) {
    return std::array{triangle[0] + 1, triangle[1] + 1, triangle[2] + 1};
  };
  const SdaiAppInstance* coordinates = CreateSdaiCoordinatesList(model, "", region.points);
  // The one normal serves the whole region. With PNINDEX left empty, the triangles number the
  // coordinates directly, so PNMAX is the number of points.
  return SdaiBuilder(CreateSdaiSurfaceSet(model, name, coordinates))
      .Set("PNMAX", region.points.size())
      .Add("NORMALS", Triple(normal))
      .Set("TRIANGLE_STRIPS", ListOf(region.triangles, as_strip));
}

SdaiAppInstance* CreateSdaiTessellatedShapeRepresentation(SdaiModel& model, std::string_view name,
                                                          const SdaiAppInstance* context) {
  return Make(model, "TESSELLATED_SHAPE_REPRESENTATION")
      .Set("NAME", name)
      .Set("ITEMS", {})
      .Set("CONTEXT_OF_ITEMS", context);
}

namespace {

// Triangles as strips of three, for a complex face.
std::vector<TessIndexes> StripsOf(const FaceMeshData& face) {
  // The face's own strips come first, then one strip for each triangle with its corners in the
  // same order, which keeps the side it faces.
  std::vector<TessIndexes> strips = face.strips;
  for (const auto& triangle : face.triangles) strips.push_back({triangle.begin(), triangle.end()});
  return strips;
}

}  // namespace

SdaiAppInstance* CreateSdaiFaceMesh(SdaiModel& model, std::string_view name,
                                    const SdaiAppInstance* coordinates, const FaceMeshData& face) {
  // PNMAX below counts the picks, not the shared list: a face that picks 4 of 100 points has PNMAX
  // 4, and its triangles use 1 to 4.
  const bool simple = face.strips.empty() && face.fans.empty();
  SdaiBuilder made = Make(model, simple ? "TRIANGULATED_FACE" : "COMPLEX_TRIANGULATED_FACE")
                         .Set("NAME", name)
                         .Set("COORDINATES", coordinates)
                         .Set("PNMAX", face.pnindex.size())
                         .Set("NORMALS", ListOf(face.normals, Triple))
                         .Set("PNINDEX", face.pnindex);
  // The two entities differ in their last attributes: only the simple one is given TRIANGLES, so
  // strips and fans must not be set on it.
  if (simple) return made.Set("TRIANGLES", face.triangles);
  return made.Set("TRIANGLE_STRIPS", StripsOf(face)).Set("TRIANGLE_FANS", face.fans);
}

void AddFaceToSurfSet(SdaiAppInstance& set, std::span<const VRNMathPoint> points,
                      const FaceMeshData& face) {
  SdaiAppInstance& coordinates = *set.GetAttr("COORDINATES").AsInstance();
  // The number of points before this face is the shift for its indexes, and also what the count of
  // normals is compared with.
  const auto first = static_cast<std::int64_t>(PopulateSdaiCoordinatesList(coordinates, points));
  // The set's normals are one a point: they go on while every face gave some, and a face without
  // any drops them all.
  const size_t normals = set.GetAttr("NORMALS").AsAggregate().size();
  // For the first face 0 equals 0, so its normals are taken. After a face of 4 points without
  // normals, 0 differs from 4, and later normals are passed over.
  if (normals == static_cast<size_t>(first) && !face.normals.empty()) {
    for (size_t i = 0; i < points.size(); ++i) {
      // A single normal is repeated for each point; otherwise `normals` must have one for each of
      // `points`.
      set.AddMember("NORMALS", Triple(face.normals[face.normals.size() == 1 ? 0 : i]));
    }
  } else if (normals > 0) {
    set.PutAttr("NORMALS", {});
  }
  // After 4 earlier points, the strip 1, 2, 3 becomes 5, 6, 7. Without the shift, it would draw on
  // the first face's points.
  const auto shifted = [first](const TessIndexes& run) {
    TessIndexes moved(run);
    for (std::int64_t& index : moved) index += first;
    return moved;
  };
  for (const TessIndexes& strip : StripsOf(face)) set.AddMember("TRIANGLE_STRIPS", shifted(strip));
  for (const TessIndexes& fan : face.fans) set.AddMember("TRIANGLE_FANS", shifted(fan));
  // The set has no PNINDEX, so this is the total number of points, old and new.
  set.PutAttr("PNMAX", first + static_cast<std::int64_t>(points.size()));
}

SdaiAppInstance* CreateSdaiSolidMesh(SdaiModel& model, std::string_view name) {
  return Make(model, "TESSELLATED_SOLID").Set("NAME", name).Set("ITEMS", {});
}

SdaiAppInstance* CreateSdaiSurfacicMesh(SdaiModel& model, std::string_view name) {
  return Make(model, "TESSELLATED_SHELL").Set("NAME", name).Set("ITEMS", {});
}

SdaiAppInstance* CreateSdaiWireMesh(SdaiModel& model, std::string_view name) {
  return Make(model, "TESSELLATED_WIRE").Set("NAME", name).Set("ITEMS", {});
}

SdaiAppInstance* CreateSdaiEdgeMesh(SdaiModel& model, std::string_view name,
                                    const SdaiAppInstance* coordinates,
                                    const TessIndexes& line_strip) {
  // LINE_STRIP is one flat run of indexes, unlike the LINE_STRIPS of a curve set, which is a list
  // of runs.
  return Make(model, "TESSELLATED_EDGE")
      .Set("NAME", name)
      .Set("COORDINATES", coordinates)
      .Set("LINE_STRIP", line_strip);
}

SdaiAppInstance* CreateSdaiConnectingEdgeMesh(
    SdaiModel& model, std::string_view name, const SdaiAppInstance* coordinates,
    const TessIndexes& line_strip, const SdaiAppInstance* face1, const TessIndexes& side1,
    const SdaiAppInstance* face2, const TessIndexes& side2) {
  // `line_strip` numbers the coordinates list, but the sides number each face's picks. If a face's
  // PNINDEX is 7, 9, 12, point 9 is 9 in the line strip and 2 in that face's side. SMOOTH is
  // unknown because no argument tells it.
  return Make(model, "TESSELLATED_CONNECTING_EDGE")
      .Set("NAME", name)
      .Set("COORDINATES", coordinates)
      .Set("LINE_STRIP", line_strip)
      .Set("SMOOTH", SdaiLogical::kUnknown)
      .Set("FACE1", face1)
      .Set("FACE2", face2)
      .Set("LINE_STRIP_FACE1", side1)
      .Set("LINE_STRIP_FACE2", side2);
}

SdaiAppInstance* CreateSdaiPointSet(SdaiModel& model, std::string_view name,
                                    const SdaiAppInstance* coordinates,
                                    const TessIndexes& point_list) {
  // The indexes are written unchanged, so they must already count from 1.
  return Make(model, "TESSELLATED_POINT_SET")
      .Set("NAME", name)
      .Set("COORDINATES", coordinates)
      .Set("POINT_LIST", point_list);
}

}  // namespace pelorin
