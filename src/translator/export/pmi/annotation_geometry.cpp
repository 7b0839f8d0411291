// The items of an annotation: curves in model coordinates, or tessellated items in those of their
// plane. Every piece is measured in model coordinates, by the plane that it is drawn in.
#include <algorithm>
#include <cmath>

#include "host/base/environment.h"
#include "host/math/outlines.h"
#include "host/step/placements.h"
#include "host/step/presentation/style_writer.h"
#include "host/step/tessellated_writers.h"
#include "translator/export/pmi/conversion.h"

namespace pelorin::pmi {
namespace {

constexpr double kShortestSegment = 1e-5;  // mm
constexpr std::string_view kPointName = "GDT";

// Read once, when the module is loaded. With 2, annotations are written without their geometry,
// to look at all else that is written of them: their sets stay empty and nothing is measured.
const bool kWithoutGeometry = GetEnvInteger("VRNDXStepAP242QANMode").value_or(0) == 2;

bool IsFinitePoint(const VRNMathPoint& point) { return IsFinite(point); }

// Both angles reduced to a first turn, so that no reader loops over turns: an arc over 0 ends below
// its start. Only a whole circle ends a turn after its start. Nothing for angles that are not
// finite.
std::optional<PlaneArc> Reduced(const PlaneArc& arc) {
  // The comparisons are negated so that a NaN fails them too. An arc from -π/2 to π/2 starts at
  // 3π/2 after the reduction; its end, 5π/2, loses a turn and becomes π/2. A whole circle from π
  // keeps its end at 3π: less a turn, it would end where it starts and have no length.
  const double sweep = arc.Sweep();
  if (!(sweep > 0) || !(arc.radius > 0) || !std::isfinite(arc.radius) || !IsFinite(arc.centre)) {
    return std::nullopt;
  }
  double start = std::fmod(arc.start, VRN2PI);
  if (start < 0) start += VRN2PI;
  double end = start + sweep;
  if (sweep < VRN2PI && end >= VRN2PI) end -= VRN2PI;
  return PlaneArc{.centre = arc.centre, .radius = arc.radius, .start = start, .end = end};
}

// Writes the items of one drawing, with one WriteShape for each kind of shape. Each adds to the
// conversion's measures and appends the instances it creates to `items_`. The writer borrows the
// drawing's plane and the name, so both must outlive it.
class ItemWriter {
 public:
  ItemWriter(Conversion& conversion, const AnnotationDrawing& drawing, std::string_view name)
      : conversion_(conversion), model_(conversion.model), plane_(drawing.plane), name_(name) {}

  // The instances that stand for the item; none for an item that draws nothing.
  std::vector<SdaiAppInstance*> Write(const AnnotationItem& item) {
    // One writer serves all items of a drawing; without this, an item would also return the
    // instances of those before it.
    items_.clear();
    std::visit([this](const auto& shape) { WriteShape(shape); }, item.shape);
    return items_;
  }

 private:
  bool Tessellated() const { return conversion_.form.tessellated; }
  VRNMathPoint InModel(const VRNMathPoint& local) const { return plane_.EvalPoint(local); }
  PmiMeasures& Measures() { return conversion_.measures; }

  void ComposeLine(std::span<const VRNMathPoint> points) {
    for (size_t i = 1; i < points.size(); ++i) {
      Measures().ComposeSegment(InModel(points[i - 1]), InModel(points[i]));
    }
  }

  // One line through the points, which are in the plane's coordinates.
  void WriteLine(std::span<const VRNMathPoint> points) {
    // A line counts as one curve, however many segments it has.
    ++Measures().curves;
    ComposeLine(points);
    if (Tessellated()) {
      // The points stay in the plane's coordinates here, because the node that NewAnnotationSet
      // makes carries the plane's placement. The polyline below has no such placement, so its
      // points are taken into the model first.
      items_.push_back(CreateSdaiTessCurveSet(model_, name_, points));
      return;
    }
    std::vector<SdaiAppInstance*> instances;
    for (size_t i = 0; i < points.size(); ++i) {
      // A line that returns to its start refers to the first point's instance again: A, B, C, A
      // creates three points and lists four. The comparison is exact, which holds for the callers
      // that append a copy of the first point. With i > 1, a line of just two equal points still
      // gets two instances.
      const bool closes = i + 1 == points.size() && i > 1 && points[i] == points[0];
      instances.push_back(
          closes ? instances[0] : CreateSdaiCartesianPoint(model_, kPointName, InModel(points[i])));
    }
    items_.push_back(CreateSdaiPolyline(model_, name_, instances));
  }

  void WriteShape(const AnnotationPolyline& line) {
    const std::vector<VRNMathPoint>& points = line.points;
    // One point that is not finite drops the whole polyline, so nothing of it is written or
    // measured.
    if (!std::ranges::all_of(points, IsFinitePoint)) return;
    if (line.mode == PolylineMode::kSegments) {
      // The points are taken in pairs, 0 with 1 and 2 with 3, each pair a line and a curve of its
      // own. Of five points, the last has no partner and is left out.
      for (size_t i = 1; i < points.size(); i += 2) {
        if (Distance(points[i - 1], points[i]) < kShortestSegment) continue;
        WriteLine(std::array{points[i - 1], points[i]});
      }
      return;
    }
    // This also keeps front() below from being called on an empty list.
    if (points.size() < 2) return;
    std::vector<VRNMathPoint> drawn = points;
    if (line.mode == PolylineMode::kClosed) drawn.push_back(points.front());
    WriteLine(drawn);
  }

  void WriteShape(const PlaneArc& given) {
    const std::optional<PlaneArc> arc = Reduced(given);
    if (!arc) return;
    if (Tessellated()) {
      // WriteLine measures the chords of this polyline, so the arc must not be composed here as
      // well. Written as a circle, it is measured below by its own length and centroid.
      WriteLine(arc->AsPolyline());
      return;
    }
    ++Measures().curves;
    Measures().Compose(arc->Length(), 0, InModel(arc->Centroid()), 1, 0);
    items_.push_back(CreateSdaiTrimmedCircle(model_, name_, plane_, *arc));
  }

  void WriteShape(const AnnotationFill& fill) {
    const auto finite = [](const Outline& outline) {
      return std::ranges::all_of(outline.points, IsFinitePoint);
    };
    // One bad point in one outline drops the whole fill, not just that outline.
    if (!std::ranges::all_of(fill, finite)) return;
    // As curves, a fill is drawn by its outlines, each closed with a copy of its first point. It
    // then adds length to the measures, but no area.
    if (!Tessellated()) {
      for (const Outline& outline : fill) {
        if (outline.points.size() < 2) continue;
        std::vector<VRNMathPoint> drawn = outline.points;
        drawn.push_back(outline.points.front());
        WriteLine(drawn);
      }
      return;
    }
    const FilledRegion region = Triangulate(fill);
    if (region.triangles.empty()) return;
    double area = 0;
    VRNMathPoint weighted;
    for (const FilledRegion::Triangle& triangle : region.triangles) {
      // The length of the area vector serves as the triangle's area and weighs its centre. Two
      // triangles of areas 1 and 3, with centres at x = 0 and x = 4, give (1·0 + 3·4) / 4 = 3.
      const double piece = Norm(region.AreaVector(triangle));
      const VRNMathPoint centre =
          (region.points[triangle[0]] + region.points[triangle[1]] + region.points[triangle[2]]) /
          3;
      area += piece;
      weighted += piece * InModel(centre);
    }
    // Triangles without area would lead to a division by zero. Their surface set is still written,
    // but nothing is measured for it.
    if (area > 0) {
      Measures().Compose(0, area, weighted / area, 0, static_cast<int>(region.triangles.size()));
    }
    items_.push_back(CreateSdaiSurfaceSet(model_, name_, region, {0, 0, 1}));
  }

  Conversion& conversion_;
  SdaiModel& model_;
  const VRNMathPlane& plane_;
  std::string_view name_;
  std::vector<SdaiAppInstance*> items_;
};

}  // namespace

bool WritesGeometry() { return !kWithoutGeometry; }

// The result points at the drawing's own items, so the drawing must outlive it. A plane that is
// not finite gives an empty result, the same as a drawing in which no item draws anything.
std::vector<DrawnItem> WriteDrawingItems(Conversion& conversion, const AnnotationDrawing& drawing,
                                         std::string_view name) {
  std::vector<DrawnItem> drawn;
  if (!drawing.plane.Frame().IsFinite()) return drawn;
  ItemWriter writer(conversion, drawing, name);
  for (const AnnotationItem& item : drawing.items) {
    // The item is listed without instances, so the result is not empty and the callers go on to
    // write the set, style and occurrence.
    if (kWithoutGeometry) {
      drawn.push_back({&item, {}});
      continue;
    }
    std::vector<SdaiAppInstance*> instances = writer.Write(item);
    if (!instances.empty()) drawn.push_back({&item, std::move(instances)});
  }
  return drawn;
}

// `plane` matters for a tessellated set alone, whose members are in that plane's coordinates. A
// curve set holds members already in model coordinates, so items from different planes can share
// it.
SdaiAppInstance* NewAnnotationSet(Conversion& conversion, std::string_view name,
                                  const VRNMathPlane& plane, std::span<const DrawnItem> drawn) {
  SdaiModel& model = conversion.model;
  std::vector<SdaiAppInstance*> members;
  for (const DrawnItem& item : drawn) {
    members.insert(members.end(), item.instances.begin(), item.instances.end());
  }
  if (!conversion.form.tessellated) {
    return Make(model, "GEOMETRIC_CURVE_SET").Set("NAME", name).Set("ELEMENTS", members);
  }
  return SdaiBuilder(CreateSdaiTesselatedNode(model, name,
                                              CreateSdaiAxis2Placement3D(model, "", plane.Frame())))
      .Set("CHILDREN", members);
}

// An item whose style differs from the annotation's gets a set of its own and an occurrence that
// refers to the one it overrides. If one item of five differs, one such pair is written. The set
// lists the instances that the item already has; nothing is drawn or measured again.
void WriteOverridingStyles(Conversion& conversion, std::span<const DrawnItem> drawn,
                           const CurveStyle& annotation_style, const VRNMathPlane& plane,
                           const SdaiAppInstance* occurrence, std::string_view name) {
  for (const DrawnItem& item : drawn) {
    if (item.item->style == annotation_style) continue;
    SdaiAppInstance* set =
        NewAnnotationSet(conversion, "over riding style set", plane, std::span(&item, 1));
    CreateSdaiAnnotationOccurrence(conversion.model, conversion.form.occurrence, name,
                                   CreateSdaiPSA(conversion.model, {.curve = item.item->style}),
                                   set, occurrence);
  }
}

}  // namespace pelorin::pmi
