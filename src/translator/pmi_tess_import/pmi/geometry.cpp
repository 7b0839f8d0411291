/*
 * Turns the drawn elements of an annotation into the arrays of its record. SetGSTableAnno sorts
 * each element with KindOf: polylines and tessellated curves become runs of points, arcs go
 * through ReadArc, and faces are listed as instances whose triangles GetFaceData gives when the
 * measures are computed. Tessellated items share one path: GetVertices builds a flat array, and
 * Offsets turns indexes from 1 into positions in it. Manage3DLeader sends a leader through the
 * same steps into a child record. The geometry must be in the record before SetPlane runs, since
 * that takes a plane from the points and turns the arcs' angles into it.
 */
#include <cmath>

#include "host/step/placements.h"
#include "translator/pmi_tess_import/pmi/draughting.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {
namespace {

enum class ElementKind : std::uint8_t { kPolyline, kTessellatedCurve, kFace, kArc };

ElementKind KindOf(const SdaiAppInstance& element) {
  if (element.IsKindOf("POLYLINE")) return ElementKind::kPolyline;
  if (element.IsKindOf("TESSELLATED_EDGE") || element.IsKindOf("TESSELLATED_CURVE_SET"))
    return ElementKind::kTessellatedCurve;
  // Any triangulated set is a filled face, never an arc.
  if (element.IsKindOf("COMPLEX_TRIANGULATED_SURFACE_SET") ||
      element.IsKindOf("TRIANGULATED_SURFACE_SET") || element.IsKindOf("TESSELLATED_FACE")) {
    return ElementKind::kFace;
  }
  // Whatever matched no test above lands here, so a bare circle and a trimmed curve both reach
  // ReadArc, which tells them apart by BASIS_CURVE.
  return ElementKind::kArc;
}

// A trim's first member, as a parameter or as a point; further members are not read.
struct TrimEnd {
  std::optional<double> parameter;
  std::optional<VRNMathPoint> point;
};

// At most one member of the result is set. With neither, ReadArc keeps the whole circle. Scaling
// the parameter by the angle factor holds because ReadArc calls this once it has found a circle,
// whose parameter is an angle.
TrimEnd ReadTrim(const SdaiAppInstance& curve, SdaiString attribute, const UnitFactors& units) {
  TrimEnd trim;
  const SdaiPrimitiveH first = curve.GetAttr(attribute)[0];
  if (first.SelectTypeName() == "PARAMETER_VALUE") {
    if (const auto value = first.AsReal()) trim.parameter = *value * units.angle;
  } else {
    trim.point = VRNStepReadStatedPoint(first.AsInstance(), units);
  }
  return trim;
}

// The index lists of a list of lists.
std::vector<std::vector<int>> IndexLists(const SdaiPrimitiveH& value) {
  std::vector<std::vector<int>> lists;
  for (const SdaiPrimitiveH& member : value.AsAggregate()) {
    std::vector<int>& list = lists.emplace_back();
    // An index that is not an integer becomes 0, which Offsets then treats as naming no vertex.
    for (const SdaiPrimitiveH& index : member.AsAggregate())
      list.push_back(index.AsInteger().value_or(0));
  }
  return lists;
}

// The offsets of the indexes, (index - 1) * 3; an index that names no vertex ends the list there.
std::vector<int> Offsets(const std::vector<int>& indexes, int vertex_count) {
  std::vector<int> offsets;
  offsets.reserve(indexes.size());
  for (const int index : indexes) {
    // Stopping, rather than skipping, keeps points that are not neighbours from being joined. With
    // 4 vertices, the indexes 1, 2, 9, 3 give the offsets 0, 3.
    if (index < 1 || index > vertex_count) break;
    offsets.push_back((index - 1) * 3);
  }
  return offsets;
}

// The polyline is a geometry item of the record, made from the element of that instance number.
void AppendPolyline(const std::vector<VRNMathPoint>& points, int id, VRNStpQAN& record) {
  // The start is taken before the points are added. Polylines of 3 and then 2 points give starts
  // 0, 3 and counts 3, 2.
  record.FirstPointOfPolylines.push_back(static_cast<int>(record.PolylinePoints.size()));
  record.NbPointsOfPolylines.push_back(static_cast<int>(points.size()));
  record.PolylinePoints.insert(record.PolylinePoints.end(), points.begin(), points.end());
  record.SubItemIds.push_back(id);
}

}  // namespace

std::vector<float> VRNStepSdaiQAN::GetVertices(const SdaiAppInstance* item,
                                               const UnitFactors& units) const {
  std::vector<float> vertices;
  if (!item || !model_) return vertices;
  const SdaiPrimitiveH points = item->GetAttr("COORDINATES").GetAttr("POSITION_COORDS");
  if (!points.IsAggregate()) return vertices;
  const SdaiAggrInstance all = points.AsAggregate();
  const auto add = [&](const SdaiPrimitiveH& point) {
    const auto x = point[0].AsReal();
    const auto y = point[1].AsReal();
    // A point without a readable z is kept at height 0, while one without x or y adds nothing.
    const auto z = point[2].AsReal().value_or(0);
    if (!x || !y) return;
    for (const double coordinate : {*x, *y, z})
      vertices.push_back(static_cast<float>(coordinate * units.length));
  };
  // The chosen points are laid out in the order of PNINDEX, and the indexes of strips and
  // triangles count in that order. With PNINDEX 5, 9 and both points readable, index 2 of a line
  // means point 9, at offset 3.
  const SdaiAggrInstance chosen = item->GetAttr("PNINDEX").AsAggregate();
  if (chosen.empty()) {
    vertices.reserve(3 * all.size());
    for (const SdaiPrimitiveH& point : all) add(point);
    return vertices;
  }
  vertices.reserve(3 * chosen.size());
  for (const SdaiPrimitiveH& index : chosen) {
    const int i = index.AsInteger().value_or(0);
    if (i >= 1 && static_cast<size_t>(i) <= all.size()) add(all[i - 1]);
  }
  return vertices;
}

TessellatedLines VRNStepSdaiQAN::GetTessellatedLines(const SdaiAppInstance* curve,
                                                     const UnitFactors& units) const {
  TessellatedLines lines;
  std::vector<std::vector<int>> strips;
  if (IsKindOf(curve, "TESSELLATED_EDGE")) {
    if (!curve->GetAttr("LINE_STRIP").IsAggregate()) return lines;
    // An edge has a single strip, wrapped in a list so that the loop below serves both kinds of
    // curve.
    strips.emplace_back();
    for (const SdaiPrimitiveH& index : curve->GetAttr("LINE_STRIP").AsAggregate())
      strips.back().push_back(index.AsInteger().value_or(0));
  } else if (IsKindOf(curve, "TESSELLATED_CURVE_SET")) {
    strips = IndexLists(curve->GetAttr("LINE_STRIPS"));
  } else {
    return lines;
  }
  const std::vector<float> vertices = GetVertices(curve, units);
  const int vertex_count = static_cast<int>(vertices.size() / 3);
  for (const std::vector<int>& strip : strips) {
    std::vector<VRNMathPoint> line;
    for (const int offset : Offsets(strip, vertex_count)) {
      line.push_back({vertices[offset], vertices[offset + 1], vertices[offset + 2]});
    }
    // A line cut down to one point has no segment to draw and is dropped.
    if (line.size() > 1) lines.push_back(std::move(line));
  }
  return lines;
}

FaceData VRNStepSdaiQAN::GetFaceData(const SdaiAppInstance* face, const UnitFactors& units) const {
  FaceData data;
  if (!face) return data;
  data.vertices = GetVertices(face, units);
  const int count = data.VertexCount();
  // A triangle that names a missing vertex is left out; a strip or fan stops before it.
  for (const std::vector<int>& triangle : IndexLists(face->GetAttr("TRIANGLES"))) {
    const std::vector<int> offsets = Offsets(triangle, count);
    // Both sizes are needed: with 3 vertices, an entry 1, 2, 3, 99 also yields three offsets, but
    // it is not a triangle.
    if (offsets.size() == 3 && triangle.size() == 3)
      data.triangles.insert(data.triangles.end(), offsets.begin(), offsets.end());
  }
  for (const std::vector<int>& strip : IndexLists(face->GetAttr("TRIANGLE_STRIPS"))) {
    // A strip of n offsets stands for n - 2 triangles, so fewer than three draw nothing.
    if (auto offsets = Offsets(strip, count); offsets.size() >= 3)
      data.strips.push_back(std::move(offsets));
  }
  for (const std::vector<int>& fan : IndexLists(face->GetAttr("TRIANGLE_FANS"))) {
    if (auto offsets = Offsets(fan, count); offsets.size() >= 3)
      data.fans.push_back(std::move(offsets));
  }
  return data;
}

// The elements must not be null. They may come in any order and mixture.
void VRNStepSdaiQAN::SetGSTableAnno(VRNStpQAN& record,
                                    const std::vector<const SdaiAppInstance*>& elements) const {
  std::vector<int> arc_ids;
  std::vector<int> face_ids;
  for (const SdaiAppInstance* element : elements) {
    const int id = static_cast<int>(element->GetInstanceId());
    switch (KindOf(*element)) {
      case ElementKind::kPolyline: {
        std::vector<VRNMathPoint> points;
        for (const SdaiAppInstance* point : element->GetAttr("POINTS").Instances()) {
          if (const auto read = VRNStepReadStatedPoint(point, units_)) points.push_back(*read);
        }
        if (!points.empty()) AppendPolyline(points, id, record);
        break;
      }
      // Each line of the curve is a polyline of its own, so the curve's instance number is
      // repeated once for each line.
      case ElementKind::kTessellatedCurve:
        for (const std::vector<VRNMathPoint>& line : GetTessellatedLines(element, units_))
          AppendPolyline(line, id, record);
        break;
      case ElementKind::kFace:
        record.Faces.push_back(element);
        face_ids.push_back(id);
        break;
      case ElementKind::kArc:
        ReadArc(element, record);
        arc_ids.push_back(id);
        break;
    }
  }
  // Polyline ids were added as they were met; those of arcs and faces wait until here, so that the
  // ids are grouped by kind. Face 7, arc 8 and a polyline 9 give 9, 8, 7.
  record.SubItemIds.insert(record.SubItemIds.end(), arc_ids.begin(), arc_ids.end());
  record.SubItemIds.insert(record.SubItemIds.end(), face_ids.begin(), face_ids.end());
}

// Another curve than a circle takes an arc's place, of radius 0. Angles stay those of the circle
// until the record has its plane.
void VRNStepSdaiQAN::ReadArc(const SdaiAppInstance* element, VRNStpQAN& record) const {
  // All five arrays grow before the first return, because later steps read them with one index k.
  // An arc left at radius 0 has no length and is passed over by the measures.
  record.ArcCenters.emplace_back();
  record.ArcRadii.push_back(0);
  record.ArcStartAngles.push_back(0);
  record.ArcEndAngles.push_back(VRN2PI);
  record.ArcCircles.emplace_back();
  const SdaiAppInstance* basis = element->GetAttr("BASIS_CURVE").AsInstance();
  const SdaiAppInstance* circle = basis ? basis : element;
  if (!circle->IsKindOf("CIRCLE")) return;
  const auto placement = VRNStepReadStatedFrame(circle->GetAttr("POSITION").AsInstance(), units_);
  const auto radius = circle->GetAttr("RADIUS").AsReal();
  // Written as a negated comparison, the test also turns away a radius that is not a number.
  if (!placement || !radius || !(*radius > 0)) return;
  const VRNMathTransformation& axes = *placement;
  const VRNMathPoint centre = axes.GetVector();
  const ArcCircle axes_of_circle{axes.GetMatrix().Column(0), axes.GetMatrix().Column(1)};
  double start = 0;
  double end = VRN2PI;
  if (basis) {
    // A point trim gives the angle of that point on the circle.
    const auto angle = [&](const TrimEnd& trim) -> std::optional<double> {
      if (trim.parameter) return trim.parameter;
      if (!trim.point) return std::nullopt;
      const VRNMathVector d = *trim.point - centre;
      // The result lies between -pi and pi, so the end may be below the start. Sweep later adds
      // the turn: from 3pi/2 to 0 gives pi/2.
      return std::atan2(Dot(d, axes_of_circle.y_axis), Dot(d, axes_of_circle.x_axis));
    };
    const auto first = angle(ReadTrim(*element, "TRIM_1", units_));
    const auto second = angle(ReadTrim(*element, "TRIM_2", units_));
    // One trim alone does not bound an arc, so the whole circle stays.
    if (first && second) {
      start = *first;
      end = *second;
      // Against the sense of the circle, the arc runs from the second trim to the first.
      if (element->GetAttr("SENSE_AGREEMENT").AsBoolean() == false) std::swap(start, end);
    }
  }
  record.ArcCenters.back() = centre;
  record.ArcRadii.back() = *radius * units_.length;
  record.ArcStartAngles.back() = start;
  record.ArcEndAngles.back() = end;
  record.ArcCircles.back() = axes_of_circle;
}

// The leader's coordinates are in the axes of its placement, and its kind is set even when no
// frame was read. Its arcs are turned by SetPlane on the callout, so it must be among the children
// by then.
void VRNStepSdaiQAN::Manage3DLeader(VRNStpQAN& callout, size_t slot,
                                    const SdaiAppInstance* set) const {
  VRNStpQAN leader;
  // The record needs its units, since its faces are triangulated later with them.
  leader.Units = units_;
  if (const auto frame = VRNStepReadStatedFrame(set->GetAttr("LOCATION").AsInstance(), units_))
    leader.Plane = VRNMathPlane(*frame);
  leader.PlaneKind = AnnotationPlaneKind::kPlacement;
  leader.Type = "QVEX_QAN_NonSemantic";
  leader.SubType = "QVEX_QAN_SUBTYPE_Text";
  leader.IsTessellated = 1;
  callout.PlaneKind = AnnotationPlaneKind::kPlacement;
  callout.IsTessellated = 1;
  std::vector<const SdaiAppInstance*> elements;
  if (const auto members = ElementsOf(set)) {
    for (const SdaiAppInstance* element : members->Instances()) elements.push_back(element);
  }
  // Counts the elements listed, including those that turn out to draw nothing.
  leader.flag = static_cast<int>(elements.size());
  SetGSTableAnno(leader, elements);
  // The list only grows, so slots can be filled in any order; one passed over holds a default
  // record, and filling a slot again replaces its leader.
  if (callout.Children.size() <= slot) callout.Children.resize(slot + 1);
  callout.Children[slot] = std::move(leader);
}

}  // namespace pelorin
