#include <algorithm>
#include <cmath>

#include "host/exchange/messages.h"
#include "host/step/placements.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {
namespace {

// An arc's sweep from its two angles: what turning the end by whole turns gives, from just above 0
// to just above a full turn, in constant time however large the angles.
double Sweep(double start, double end) {
  constexpr double kSlack = 0.001;
  double sweep = end - start;
  if (!std::isfinite(sweep)) return 0;
  if (sweep < 0) {
    sweep = std::fmod(sweep, VRN2PI);
    if (sweep < 0) sweep += VRN2PI;
  } else if (sweep > VRN2PI + kSlack) {
    sweep = std::fmod(sweep, VRN2PI);
    if (sweep <= kSlack) sweep += VRN2PI;
  }
  return sweep;
}

double Turned(double angle) {
  if (!std::isfinite(angle)) return 0;
  angle = std::fmod(angle, VRN2PI);
  return angle < 0 ? angle + VRN2PI : angle;
}

// The axes that the record's coordinates are read in: its own for a placed one.
struct PlaneAxes {
  VRNMathVector u;
  VRNMathVector v;
};

PlaneAxes AxesOf(const VRNStpQAN& record) {
  if (record.PlaneKind == AnnotationPlaneKind::kPlacement) return {{1, 0, 0}, {0, 1, 0}};
  return {record.Plane.GetFirstDirection(), record.Plane.GetSecondDirection()};
}

// The arcs' angles, read on their circles, become angles in the record's plane, anticlockwise.
void TurnArcsIntoPlane(VRNStpQAN& record) {
  const auto [u, v] = AxesOf(record);
  const VRNMathVector normal = Cross(u, v);
  for (int k = 0; k < record.NbArcOfCircles(); ++k) {
    const ArcCircle& circle = record.ArcCircles[k];
    const double offset = std::atan2(Dot(circle.x_axis, v), Dot(circle.x_axis, u));
    const double sweep = Sweep(record.ArcStartAngles[k], record.ArcEndAngles[k]);
    const bool is_reversed = Dot(Cross(circle.x_axis, circle.y_axis), normal) < 0;
    const double start =
        is_reversed ? offset - record.ArcStartAngles[k] - sweep : offset + record.ArcStartAngles[k];
    record.ArcStartAngles[k] = Turned(start);
    record.ArcEndAngles[k] = record.ArcStartAngles[k] + sweep;
  }
}

// A plane through the first point that holds the line to the first point apart from it.
std::optional<VRNMathPlane> LineThrough(const std::vector<VRNMathPoint>& points) {
  for (const VRNMathPoint& point : points) {
    const auto along = DirectionBetween(points.front(), point);
    if (!along) continue;
    const VRNMathVector helper =
        std::abs(along->z) < 0.9 ? VRNMathVector{0, 0, 1} : VRNMathVector{1, 0, 0};
    const auto normal = Normalized(Cross(*along, helper));
    if (normal) return VRNMathPlane(VRNMathTransformation::Frame(points.front(), *normal, *along));
  }
  return std::nullopt;
}

// A centre weighted by lengths or areas, folded in one piece at a time.
struct WeightedCentre {
  VRNMathPoint centre;
  double weight = 0;

  void Add(const VRNMathPoint& point, double piece) {
    centre = (centre * weight + point * piece) / (weight + piece);
    weight += piece;
  }
};

// The segments: they count only in a tessellated set, those of no length too.
int AddPolylines(const VRNStpQAN& record, WeightedCentre& curve) {
  int segments = 0;
  size_t first = 0;
  for (const int count : record.NbPointsOfPolylines) {
    for (size_t k = first + 1; k < first + count; ++k) {
      const VRNMathPoint& p = record.PolylinePoints[k - 1];
      const VRNMathPoint& q = record.PolylinePoints[k];
      const double d = Distance(p, q);
      if (record.IsTessellated == 1) ++segments;
      if (d > 0) curve.Add((p + q) / 2, d);
    }
    first += count;
  }
  return segments;
}

void AddArcs(const VRNStpQAN& record, WeightedCentre& curve) {
  const auto [u, v] = AxesOf(record);
  for (int k = 0; k < record.NbArcOfCircles(); ++k) {
    const double a = record.ArcStartAngles[k];
    const double sweep = Sweep(a, record.ArcEndAngles[k]);
    const double r = record.ArcRadii[k];
    const double arc_length = sweep * r;
    if (!(arc_length > 0)) continue;
    const double m = a + sweep / 2;
    const double k_distance = r * 2 * std::sin(sweep / 2) / sweep;
    // The centroid lies in the arc's plane, at its centre's height.
    const VRNMathPoint centroid =
        record.ArcCenters[k] + u * (k_distance * std::cos(m)) + v * (k_distance * std::sin(m));
    curve.Add(centroid, arc_length);
  }
}

// The facets of the face, whose triangles are folded into the surface's centre by their areas.
int ComputeFaceGVP(const FaceData& data, WeightedCentre& surface) {
  int facets = 0;
  if (data.vertices.empty()) return facets;
  const auto vertex = [&](int offset) {
    return VRNMathPoint{data.vertices[offset], data.vertices[offset + 1],
                        data.vertices[offset + 2]};
  };
  data.ForEachTriangle([&](int a, int b, int c) {
    const VRNMathPoint p = vertex(a);
    const VRNMathPoint q = vertex(b);
    const VRNMathPoint w = vertex(c);
    const double triangle_area = Norm(Cross(q - p, w - p)) / 2;
    ++facets;
    if (triangle_area > 0) surface.Add((p + q + w) / 3, triangle_area);
  });
  return facets;
}

}  // namespace

const SdaiAppInstance* VRNStepSdaiQAN::GetAnnotationPlane(const SdaiAppInstance* annotation) const {
  if (!maps_) return nullptr;
  const auto found = maps_->plane_of_annotation.find(annotation);
  return found == maps_->plane_of_annotation.end() ? nullptr : found->second;
}

const SdaiAppInstance* VRNStepSdaiQAN::GetAxis2Plament3DRepositionItemOfAO(
    const SdaiAppInstance* annotation) {
  if (IsKindOf(annotation, "DRAUGHTING_CALLOUT")) {
    for (const SdaiAppInstance* content : annotation->GetAttr("CONTENTS").Instances()) {
      if (const SdaiAppInstance* location =
              content->GetAttr("ITEM").GetAttr("LOCATION").AsInstance()) {
        return location;
      }
    }
    return nullptr;
  }
  return Attr(annotation, "ITEM").GetAttr("LOCATION").AsInstance();
}

// Through the first point, the first one apart from it and the first one off their line: a
// repeated first point leaves the annotation its plane.
std::optional<VRNMathPlane> VRNStepSdaiQAN::ComputeAnnotationPlane(const VRNStpQAN& record) {
  const std::vector<VRNMathPoint>& points = record.PolylinePoints;
  if (points.size() < 3) return std::nullopt;
  const auto apart = std::ranges::find_if(points, [&](const VRNMathPoint& point) {
    return DirectionBetween(points[0], point).has_value();
  });
  if (apart == points.end()) return std::nullopt;
  for (auto other = apart + 1; other != points.end(); ++other) {
    if (auto plane = VRNMathPlane::Through(points[0], *apart, *other)) return plane;
  }
  return std::nullopt;
}

void VRNStepSdaiQAN::SetPlane(const SdaiAppInstance* entry, VRNStpQAN& record) const {
  if (const SdaiAppInstance* location = GetAxis2Plament3DRepositionItemOfAO(entry)) {
    if (const auto frame = VRNStepReadStatedFrame(location, units_)) {
      record.Plane = VRNMathPlane(*frame);
      record.PlaneKind = AnnotationPlaneKind::kPlacement;
    }
  } else if (const SdaiAppInstance* plane = GetAnnotationPlane(entry)) {
    if (auto frame = VRNStepReadStatedPlane(plane, units_)) {
      std::optional<VRNMathPoint> origin;
      if (!record.PolylinePoints.empty()) {
        origin = record.PolylinePoints.front();
      } else if (!record.Faces.empty()) {
        if (const std::vector<float> first = GetVertices(record.Faces.front(), record.Units);
            first.size() >= 3)
          origin = VRNMathPoint{first[0], first[1], first[2]};
      }
      if (origin) *frame = VRNMathTransformation(frame->GetMatrix(), *origin);
      record.Plane = VRNMathPlane(*frame);
      record.PlaneKind = AnnotationPlaneKind::kRead;
    }
  } else {
    if (const auto computed = ComputeAnnotationPlane(record)) {
      record.Plane = *computed;
      record.PlaneKind = AnnotationPlaneKind::kRead;
    } else if (const auto along = LineThrough(record.PolylinePoints)) {
      // No plane goes through three of the points, so they are on one line, and keep their
      // places in any plane that holds it.
      record.Plane = *along;
      record.PlaneKind = AnnotationPlaneKind::kRead;
    }
    PutMsgPars({record.Name}, "VRNStepMsg.Imp.QAN_NoAnnotationPlane");
  }
  TurnArcsIntoPlane(record);
  for (VRNStpQAN& leader : record.Children) TurnArcsIntoPlane(leader);
}

void VRNStepSdaiQAN::ComputeMeasures(VRNStpQAN& record) const {
  WeightedCentre curve;
  const int segments = AddPolylines(record, curve);
  AddArcs(record, curve);
  WeightedCentre surface;
  int facets = 0;
  for (const SdaiAppInstance* face : record.Faces)
    facets += ComputeFaceGVP(GetFaceData(face, record.Units), surface);
  // A placed set's centres are in the axes of its placement.
  if (record.IsTessellated == 1 && record.PlaneKind == AnnotationPlaneKind::kPlacement) {
    curve.centre = record.Plane.EvalPoint({curve.centre.x, curve.centre.y, 0});
    surface.centre = record.Plane.EvalPoint({surface.centre.x, surface.centre.y, 0});
  }
  record.ComputedCurveCentre = curve.centre;
  record.ComputedSurfaceCentre = surface.centre;
  record.ComputedCurveLength = curve.weight;
  record.ComputedSurfaceArea = surface.weight;
  record.ComputedNbSegments = segments;
  record.ComputedNbFacets = facets;
}

}  // namespace pelorin
