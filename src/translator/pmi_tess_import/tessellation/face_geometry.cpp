// The geometry of leaves: faces, the surfaces they lie on, edges and points. Every index that a
// file gives is tested before it is followed or handed on.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "host/math/outlines.h"
#include "host/step/placements.h"
#include "translator/pmi_tess_import/tessellation/tessellated_representation.h"

namespace pelorin {
namespace {

// The 1-based indexes of an aggregate; nothing when one is no integer from 1 to `count`.
std::optional<std::vector<std::uint32_t>> Indexes(SdaiAggrInstance aggregate, size_t count) {
  std::vector<std::uint32_t> indexes;
  indexes.reserve(aggregate.size());
  for (const SdaiPrimitiveH& member : aggregate) {
    const std::optional<int> index = member.AsInteger();
    if (!index || *index < 1 || static_cast<size_t>(*index) > count) return std::nullopt;
    indexes.push_back(static_cast<std::uint32_t>(*index));
  }
  return indexes;
}

// Offsets of 1-based indexes, appended; false when one is out of range.
bool AppendOffsets(SdaiAggrInstance aggregate, size_t count, std::vector<std::uint32_t>& offsets) {
  const auto indexes = Indexes(aggregate, count);
  if (!indexes) return false;
  for (const std::uint32_t index : *indexes) offsets.push_back((index - 1) * 3);
  return true;
}

// Strips or fans: each a list of at least three indexes.
bool ReadRuns(SdaiAggrInstance runs, size_t count, std::vector<std::uint32_t>& offsets,
              std::vector<std::uint32_t>& sizes) {
  for (const SdaiPrimitiveH& run : runs) {
    const SdaiAggrInstance indexes = run.AsAggregate();
    if (indexes.size() < 3 || !AppendOffsets(indexes, count, offsets)) return false;
    sizes.push_back(static_cast<std::uint32_t>(indexes.size()));
  }
  return true;
}

// The list that the face's kind has under that name, empty where it has none; nothing where the
// file leaves it out, as a face whose strips are lost is no face to show by its fans alone.
std::optional<SdaiAggrInstance> ListOf(const SdaiAppInstance& face, SdaiString attribute) {
  if (face.Entity().PositionOf(attribute) == SdaiNameIndex::kAbsent) return SdaiAggrInstance();
  const SdaiPrimitiveH list = face.GetAttr(attribute);
  if (!list.IsSet()) return std::nullopt;
  return list.AsAggregate();
}

bool ReadTriangles(SdaiAggrInstance triangles, size_t count, std::vector<std::uint32_t>& offsets) {
  offsets.reserve(3 * triangles.size());
  for (const SdaiPrimitiveH& triangle : triangles) {
    const SdaiAggrInstance corners = triangle.AsAggregate();
    if (corners.size() != 3 || !AppendOffsets(corners, count, offsets)) return false;
  }
  return true;
}

void AppendScaled(const VRNMathVector& point, double factor, std::vector<float>& floats) {
  floats.push_back(static_cast<float>(point.x * factor));
  floats.push_back(static_cast<float>(point.y * factor));
  floats.push_back(static_cast<float>(point.z * factor));
}

// Nothing unless it is a finite triple.
std::optional<VRNMathVector> Triple(SdaiPrimitiveH value) {
  const SdaiAggrInstance reals = value.AsAggregate();
  if (reals.size() != 3) return std::nullopt;
  VRNMathVector triple;
  for (size_t i = 0; i < 3; ++i) {
    const std::optional<double> real = reals[i].AsReal();
    if (!real || !std::isfinite(*real)) return std::nullopt;
    (i == 0 ? triple.x : i == 1 ? triple.y : triple.z) = *real;
  }
  return triple;
}

std::span<const float> View(const std::vector<float>& floats) { return floats; }

// The polygon of a faceted face's bound, scaled; nothing when it has none or a point is unsound.
// A polygon closes by itself: its first point again at its end is read once, and the loop is noted
// in `closed_twice`.
std::optional<std::vector<VRNMathPoint>> PolygonOf(const SdaiAppInstance* bound, double factor,
                                                   std::vector<std::int64_t>& closed_twice) {
  const SdaiAppInstance* loop = Attr(bound, "BOUND").AsInstance();
  if (!IsKindOf(loop, "POLY_LOOP")) return std::nullopt;
  std::vector<VRNMathPoint> points;
  for (const SdaiAppInstance* point : loop->GetAttr("POLYGON").AsAggregate().Instances()) {
    const std::optional<VRNMathVector> read = Triple(point->GetAttr("COORDINATES"));
    if (!read) return std::nullopt;
    points.push_back(*read * factor);
  }
  if (points.size() > 1 && points.back() == points.front()) {
    points.pop_back();
    closed_twice.push_back(loop->GetInstanceId());
  }
  return points;
}

// The outer bound of a faceted face, then its holes. The outer bound is the one that says so, else
// the one that encloses the most, since the holes lie within it. A hole of fewer than three points
// encloses nothing and is passed over; nothing when a bound cannot be read or the outer one has
// fewer than three points. `outer_forward` is the outer bound's flag.
std::optional<std::vector<Outline>> FacetedOutlines(const SdaiAppInstance& face, double factor,
                                                    bool& outer_forward,
                                                    std::vector<std::int64_t>& closed_twice) {
  std::vector<Outline> outlines;
  std::vector<bool> forward;
  std::optional<size_t> outer;
  std::unordered_set<const SdaiAppInstance*> listed;  // a bound listed again is the same one
  for (const SdaiPrimitiveH& member : face.GetAttr("BOUNDS").AsAggregate()) {
    const SdaiAppInstance* bound = member.AsInstance();
    if (bound && !listed.insert(bound).second) continue;
    std::optional<std::vector<VRNMathPoint>> polygon = PolygonOf(bound, factor, closed_twice);
    if (!polygon) return std::nullopt;
    if (!outer && IsKindOf(bound, "FACE_OUTER_BOUND")) outer = outlines.size();
    outlines.push_back({std::move(*polygon), true});
    forward.push_back(bound->GetAttr("ORIENTATION").AsBoolean() != false);
  }
  if (outlines.empty()) return std::nullopt;
  if (!outer) {
    const auto largest = std::ranges::max_element(
        outlines, {}, [](const Outline& outline) { return Norm(outline.AreaVector()); });
    outer = static_cast<size_t>(largest - outlines.begin());
  }
  std::swap(outlines.front(), outlines[*outer]);
  outer_forward = forward[*outer];
  if (outlines.front().points.size() < 3) return std::nullopt;
  outlines.front().is_hole = false;
  std::erase_if(outlines, [](const Outline& outline) {
    return outline.is_hole && outline.points.size() < 3;
  });
  return outlines;
}

// The side that a faceted face's plane says that it shows, as the exact road has it: that of the
// plane's normal, turned where the face's sense is not the plane's; nothing where it does not tell.
std::optional<VRNMathVector> FacingByPlane(const SdaiAppInstance& face, const Outline& outer) {
  const SdaiAppInstance* plane = face.GetAttr("FACE_GEOMETRY").AsInstance();
  const std::optional<bool> same_sense = face.GetAttr("SAME_SENSE").AsBoolean();
  if (!IsKindOf(plane, "PLANE") || !same_sense) return std::nullopt;
  const std::optional<VRNMathTransformation> frame = VRNStepReadPlane(plane, {});
  if (!frame) return std::nullopt;
  const VRNMathVector normal = frame->GetMatrix().Column(2) * (*same_sense ? 1 : -1);
  if (Dot(normal, outer.AreaVector()) == 0) return std::nullopt;
  return normal;
}

// Whether the region is what the outer bound encloses less its holes, on the plane of the normal.
// Holes that cross a bound are no region at all; a hole that lies outside the outer bound, or
// within another hole, would be filled too.
bool HolesAreWithin(const std::vector<Outline>& outlines, const VRNMathVector& normal,
                    const FilledRegion& region) {
  constexpr double kSameArea = 1e-6;  // as a fraction of the outer bound's
  const double outer = std::abs(Dot(outlines.front().AreaVector(), normal));
  double expected = outer;
  for (const Outline& hole : std::span(outlines).subspan(1)) {
    expected -= std::abs(Dot(hole.AreaVector(), normal));
  }
  double filled = 0;
  for (const FilledRegion::Triangle& triangle : region.triangles) {
    filled += Dot(region.AreaVector(triangle), normal);
  }
  return std::abs(filled - expected) <= kSameArea * outer;
}

}  // namespace

HRESULT VRNDXSTEPTessellatedRepresentation::GetGeometricLink(TessNode node, unsigned& kind) {
  const SdaiAppInstance* instance = AsInstance(node);
  if (!instance) return E_FAIL;
  TessGeometry found = TessGeometry::kNone;
  const bool is_face = instance->IsKindOf("TESSELLATED_FACE");
  if (is_face || instance->IsKindOf("TESSELLATED_SURFACE_SET")) {
    found = instance->GetAttr("NORMALS").AsAggregate().size() == 1 ? TessGeometry::kFlatFace
                                                                   : TessGeometry::kFace;
  }
  if (instance->IsKindOf("TESSELLATED_EDGE")) {
    const bool in_wire = !current_node_ || current_node_->IsKindOf("TESSELLATED_WIRE");
    found = in_wire ? TessGeometry::kLine : TessGeometry::kEdgeOfFaces;
  }
  if (instance->IsKindOf("TESSELLATED_CONNECTING_EDGE")) found = TessGeometry::kEdgeOfFaces;
  if (instance->IsKindOf("TESSELLATED_VERTEX") || instance->IsKindOf("TESSELLATED_POINT_SET")) {
    found = TessGeometry::kPoints;
  }
  if (is_face) {
    const SdaiAppInstance* surface = instance->GetAttr("GEOMETRIC_LINK").AsInstance();
    if (IsKindOf(surface, "SPHERICAL_SURFACE")) found = TessGeometry::kSphereFace;
    if (IsKindOf(surface, "CYLINDRICAL_SURFACE")) found = TessGeometry::kCylinderFace;
    if (IsKindOf(surface, "CONICAL_SURFACE")) found = TessGeometry::kConeFace;
  } else if (instance->IsKindOf("FACE_SURFACE") ||
             IsKindOf(instance->GetAttr("FACE_ELEMENT").AsInstance(), "FACE_SURFACE")) {
    found = TessGeometry::kFlatFace;
  } else if (instance->IsKindOf("FACE")) {
    return kNodeNotRead;
  }
  kind = static_cast<unsigned>(found);
  return found == TessGeometry::kNone ? E_FAIL : S_OK;
}

std::vector<float> VRNDXSTEPTessellatedRepresentation::PointsUpTo(
    const SdaiAppInstance* coordinates, SdaiAggrInstance indexes, bool& complete) const {
  const SdaiAggrInstance positions = Attr(coordinates, "POSITION_COORDS").AsAggregate();
  std::vector<float> floats;
  floats.reserve(3 * indexes.size());
  complete = false;
  for (const SdaiPrimitiveH& member : indexes) {
    const std::optional<int> index = member.AsInteger();
    if (!index || *index < 1 || static_cast<size_t>(*index) > positions.size()) return floats;
    const std::optional<VRNMathVector> point = Triple(positions[*index - 1]);
    if (!point) return floats;
    AppendScaled(*point, length_factor_, floats);
  }
  complete = true;
  return floats;
}

std::optional<std::vector<float>> VRNDXSTEPTessellatedRepresentation::ReadCoordinates(
    const SdaiAppInstance& node) const {
  const SdaiAppInstance* coordinates = node.GetAttr("COORDINATES").AsInstance();
  const SdaiAggrInstance positions = Attr(coordinates, "POSITION_COORDS").AsAggregate();
  if (positions.empty()) return std::nullopt;
  const SdaiAggrInstance selection = node.GetAttr("PNINDEX").AsAggregate();
  if (!selection.empty()) {
    bool complete = false;
    std::vector<float> floats = PointsUpTo(coordinates, selection, complete);
    if (!complete) return std::nullopt;
    return floats;
  }
  std::vector<float> floats;
  floats.reserve(3 * positions.size());
  for (const SdaiPrimitiveH& position : positions) {
    const std::optional<VRNMathVector> point = Triple(position);
    if (!point) return std::nullopt;
    AppendScaled(*point, length_factor_, floats);
  }
  return floats;
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetFaceTriangulation(TessNode node,
                                                                 TessFaceTriangulation& face) {
  buffers_ = {};
  face = {};
  const SdaiAppInstance* instance = AsInstance(node);
  if (!instance) return E_FAIL;
  unsigned kind = 0;
  const HRESULT result = GetGeometricLink(node, kind);
  if (!IsFace(static_cast<TessGeometry>(kind))) return result;
  if (ReadsFacetedAsTessellated() && instance->IsKindOf("FACE")) {
    return ReadFacetedFace(*instance, face);
  }

  std::optional<std::vector<float>> points = ReadCoordinates(*instance);
  if (!points || points->empty()) return E_FAIL;
  const size_t count = points->size() / 3;
  TessFaceBuffers read;
  read.points = std::move(*points);
  const SdaiAggrInstance normals = instance->GetAttr("NORMALS").AsAggregate();
  read.normals.reserve(3 * normals.size());
  for (const SdaiPrimitiveH& normal : normals) {
    const std::optional<VRNMathVector> direction = Triple(normal);
    if (!direction) return E_FAIL;
    AppendScaled(*direction, 1, read.normals);  // a direction, which no unit changes
  }
  const std::optional<SdaiAggrInstance> triangles = ListOf(*instance, "TRIANGLES");
  const std::optional<SdaiAggrInstance> strips = ListOf(*instance, "TRIANGLE_STRIPS");
  const std::optional<SdaiAggrInstance> fans = ListOf(*instance, "TRIANGLE_FANS");
  if (!triangles || !strips || !fans || !ReadTriangles(*triangles, count, read.triangles) ||
      !ReadRuns(*strips, count, read.strip_offsets, read.strip_sizes) ||
      !ReadRuns(*fans, count, read.fan_offsets, read.fan_sizes)) {
    return E_FAIL;
  }
  buffers_ = std::move(read);
  face = buffers_.Face();
  return S_OK;
}

std::optional<FacetedFace> VRNDXSTEPTessellatedRepresentation::ReadFacetedLoops(
    const SdaiAppInstance& node, bool reversed, std::vector<std::int64_t>* closed_twice) const {
  const SdaiAppInstance* face = &node;
  if (node.IsKindOf("ORIENTED_FACE")) {
    reversed ^= node.GetAttr("ORIENTATION").AsBoolean() == false;
    face = node.GetAttr("FACE_ELEMENT").AsInstance();
  }
  std::vector<std::int64_t> not_kept;
  bool outer_forward = true;
  std::optional<std::vector<Outline>> outlines =
      face ? FacetedOutlines(*face, length_factor_, outer_forward,
                             closed_twice ? *closed_twice : not_kept)
           : std::nullopt;
  if (!outlines) return std::nullopt;
  const double sense = reversed ? -1 : 1;
  FacetedFace read{.outlines = std::move(*outlines), .by_loop = {}, .by_plane = {}};
  const Outline& outer = read.outlines.front();
  read.by_loop = outer.AreaVector() * (outer_forward ? sense : -sense);
  if (const std::optional<VRNMathVector> normal = FacingByPlane(*face, outer)) {
    read.by_plane = *normal * sense;
  }
  return read;
}

// A face of three points is the one triangle that they make. A larger polygon is filled on its
// plane, with the polygons of the face's other bounds left open as holes. The triangles face the
// side that the file gives the face where its shell uses it.
HRESULT VRNDXSTEPTessellatedRepresentation::ReadFacetedFace(const SdaiAppInstance& node,
                                                            TessFaceTriangulation& result) {
  const bool in_body = IsChildOfCurrent(&node);
  std::optional<FacetedFace> read =
      ReadFacetedLoops(node, shell_reversed_ && in_body, &loops_closed_twice_);
  if (!read) return E_FAIL;
  std::vector<Outline>* outlines = &read->outlines;
  Outline& outer = outlines->front();
  const VRNMathVector facing =
      in_body && faces_by_loop_.contains(&node) ? read->by_loop : read->Facing();
  if (Dot(outer.AreaVector(), facing) < 0) std::ranges::reverse(outer.points);
  if (outlines->size() == 1 && outlines->front().points.size() == 3) {
    for (const VRNMathPoint& corner : outlines->front().points) {
      AppendScaled(corner, 1, buffers_.points);
    }
    // From the stored floats, as the host will see them.
    const auto stored = [&](size_t i) {
      return VRNMathVector{buffers_.points[3 * i], buffers_.points[3 * i + 1],
                           buffers_.points[3 * i + 2]};
    };
    const std::optional<VRNMathVector> normal =
        Normalized(Cross(stored(1) - stored(0), stored(2) - stored(0)));
    if (!normal) {
      buffers_ = {};
      return E_FAIL;
    }
    AppendScaled(*normal, 1, buffers_.normals);
    buffers_.triangles = {0, 3, 6};
  } else {
    const std::optional<VRNMathVector> normal = Normalized(outlines->front().AreaVector());
    const FilledRegion region = Triangulate(*outlines);
    if (!normal || region.triangles.empty() || !HolesAreWithin(*outlines, *normal, region)) {
      return E_FAIL;
    }
    buffers_.points.reserve(3 * region.points.size());
    for (const VRNMathPoint& point : region.points) AppendScaled(point, 1, buffers_.points);
    AppendScaled(*normal, 1, buffers_.normals);
    buffers_.triangles.reserve(3 * region.triangles.size());
    for (const FilledRegion::Triangle& triangle : region.triangles) {
      for (const std::uint32_t corner : triangle) buffers_.triangles.push_back(3 * corner);
    }
  }
  result = {
      .points = buffers_.points, .normals = buffers_.normals, .triangles = buffers_.triangles};
  return S_OK;
}

HRESULT VRNDXSTEPTessellatedRepresentation::ReadSurface(TessNode node, SdaiString entity,
                                                        TessTriple* location, TessTriple* axis,
                                                        double* value, int value_position) {
  const SdaiAppInstance* instance = AsInstance(node);
  if (!IsKindOf(instance, "TESSELLATED_FACE")) return E_FAIL;
  const SdaiAppInstance* surface = instance->GetAttr("GEOMETRIC_LINK").AsInstance();
  if (!IsKindOf(surface, entity)) return E_FAIL;
  const UnitFactors units{angle_factor_, length_factor_};
  const std::optional<VRNMathTransformation> frame =
      VRNStepReadAxis2Placement3D(surface->GetAttr("POSITION").AsInstance(), units);
  const std::optional<double> amount =
      surface->GetAttr(value_position == 0 ? "RADIUS" : "SEMI_ANGLE").AsReal();
  if (!frame || (value && !amount)) return E_FAIL;
  const VRNMathPoint& origin = frame->GetVector();
  const VRNMathVector normal = frame->GetMatrix().Column(2);
  if (location) *location = {origin.x, origin.y, origin.z};
  if (axis) *axis = {normal.x, normal.y, normal.z};
  if (value) *value = *amount * (value_position == 0 ? units.length : units.angle);
  return S_OK;
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetPlaneData(TessNode node, TessTriple& location,
                                                         TessTriple& axis) {
  return ReadSurface(node, "PLANE", &location, &axis, nullptr, 0);
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetCylinderData(TessNode node, TessTriple& location,
                                                            TessTriple& axis, double& radius) {
  return ReadSurface(node, "CYLINDRICAL_SURFACE", &location, &axis, &radius, 0);
}

// A cone's RADIUS is its radius at its POSITION, which lies that far from the apex along the axis.
HRESULT VRNDXSTEPTessellatedRepresentation::GetConeData(TessNode node, TessTriple& location,
                                                        TessTriple& axis, double& semi_angle) {
  double radius = 0;
  if (Failed(ReadSurface(node, "CONICAL_SURFACE", nullptr, nullptr, &radius, 0)) ||
      Failed(ReadSurface(node, "CONICAL_SURFACE", &location, &axis, &semi_angle, 1))) {
    return E_FAIL;
  }
  const double slope = std::tan(semi_angle);
  if (radius != 0 && slope > 0) {
    for (int i = 0; i < 3; ++i) location[i] -= axis[i] * radius / slope;
  }
  return S_OK;
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetSphereData(TessNode node, TessTriple& centre,
                                                          double& radius) {
  return ReadSurface(node, "SPHERICAL_SURFACE", &centre, nullptr, &radius, 0);
}

// Kept for the edges of the current body, so that each face is converted once.
const std::vector<float>* VRNDXSTEPTessellatedRepresentation::CachedFacePoints(
    const SdaiAppInstance& face) {
  auto known = face_points_.find(&face);
  if (known == face_points_.end()) {
    std::optional<std::vector<float>> points = ReadCoordinates(face);
    if (!points) return nullptr;
    known = face_points_.emplace(&face, std::move(*points)).first;
  }
  return &known->second;
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetConnectingEdge(TessNode node,
                                                              TessConnectingEdge& edge) {
  buffers_ = {};
  const SdaiAppInstance* instance = AsInstance(node);
  unsigned kind = 0;
  if (!instance || Failed(GetGeometricLink(node, kind)) ||
      kind != static_cast<unsigned>(TessGeometry::kEdgeOfFaces)) {
    return E_FAIL;
  }
  edge = {};
  const SdaiAppInstance* face1 = instance->GetAttr("FACE1").AsInstance();
  const SdaiAppInstance* face2 = instance->GetAttr("FACE2").AsInstance();
  if (!face1 || !face2) return E_FAIL;
  const std::vector<float>* points = CachedFacePoints(*face1);
  if (!points ||
      !AppendOffsets(instance->GetAttr("LINE_STRIP_FACE1").AsAggregate(), points->size() / 3,
                     buffers_.triangles) ||
      buffers_.triangles.empty()) {
    buffers_ = {};
    return E_FAIL;
  }
  edge = {face1, face2, *points, buffers_.triangles};
  if (SumsTessellatedEdgeLengths() && measured_edges_.insert(instance->GetInstanceId()).second) {
    MeasureEdge(*points, buffers_.triangles, face1_length_);
    const std::vector<float>* points2 = CachedFacePoints(*face2);
    std::vector<std::uint32_t> offsets2;
    if (points2 && AppendOffsets(instance->GetAttr("LINE_STRIP_FACE2").AsAggregate(),
                                 points2->size() / 3, offsets2)) {
      MeasureEdge(*points2, offsets2, face2_length_);
    }
  }
  return S_OK;
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetEdgePolyline(TessNode node,
                                                            std::span<const float>& points,
                                                            unsigned& polylines) {
  buffers_ = {};
  const SdaiAppInstance* instance = AsInstance(node);
  unsigned kind = 0;
  if (!instance || Failed(GetGeometricLink(node, kind)) ||
      (kind != static_cast<unsigned>(TessGeometry::kEdgeOfFaces) &&
       kind != static_cast<unsigned>(TessGeometry::kLine))) {
    return E_FAIL;
  }
  polylines = 1;
  const SdaiAggrInstance strip = instance->GetAttr("LINE_STRIP").AsAggregate();
  if (strip.size() < 2) return E_FAIL;
  // Only the points that the strip names are converted; the line ends before an index that names
  // none.
  bool complete = false;
  buffers_.points = PointsUpTo(instance->GetAttr("COORDINATES").AsInstance(), strip, complete);
  if (buffers_.points.empty()) return E_FAIL;
  points = View(buffers_.points);
  if (SumsTessellatedEdgeLengths() && measured_edges_.insert(instance->GetInstanceId()).second) {
    MeasureEdge(buffers_.points, {}, edge_length_);
  }
  return S_OK;
}

HRESULT VRNDXSTEPTessellatedRepresentation::GetPointSet(TessNode node,
                                                        std::span<const float>& points) {
  buffers_ = {};
  const SdaiAppInstance* instance = AsInstance(node);
  if (!instance) return E_FAIL;
  unsigned kind = 0;
  const HRESULT result = GetGeometricLink(node, kind);
  if (kind != static_cast<unsigned>(TessGeometry::kPoints)) return result;
  const SdaiAppInstance* coordinates = instance->GetAttr("COORDINATES").AsInstance();
  // The points end before an index that names none.
  bool complete = false;
  if (instance->IsKindOf("TESSELLATED_VERTEX")) {
    const SdaiPrimitiveH index = instance->GetAttr("POINT_INDEX");
    buffers_.points = PointsUpTo(coordinates, SdaiAggrInstance(std::span(&index, 1)), complete);
  } else {
    buffers_.points =
        PointsUpTo(coordinates, instance->GetAttr("POINT_LIST").AsAggregate(), complete);
  }
  if (buffers_.points.empty()) return E_FAIL;
  points = View(buffers_.points);
  return S_OK;
}

}  // namespace pelorin
