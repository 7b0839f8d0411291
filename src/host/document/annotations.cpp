/*
 * Tests a loaded annotation set by walking it with one overloaded function object. FindFault gives
 * Check the number of annotations and passes it the three lists; the overloads for structs hand
 * members on until numbers, points, planes and ranks are reached. The first value that fails ends
 * the walk, and the caller gets the same message whatever it was.
 */
#include "host/document/annotations.h"

#include <algorithm>

namespace pelorin {
namespace {

// Carrying a point into another frame may take it past the bound that it was read within.
constexpr double kLeeway = 1e-3;

struct Check {
  size_t annotation_count;

  template <class Value>
  bool operator()(const std::vector<Value>& values) const {
    return std::ranges::all_of(values, *this);
  }
  template <class Value>
  bool operator()(const std::optional<Value>& value) const {
    return !value || (*this)(*value);
  }
  bool All(const auto&... values) const { return ((*this)(values) && ...); }

  // With three annotations the ranks 0 to 2 pass; with none, every rank fails.
  bool operator()(std::uint32_t rank) const { return rank < annotation_count; }
  // The number is scaled down to meet the bound: 5e14 becomes 5e11 and passes, 2e15 becomes 2e12
  // and fails. NaN fails too, since it compares false.
  bool operator()(double number) const { return IsInReach(number * kLeeway); }
  bool operator()(const VRNMathPoint& point) const { return IsInReach(point * kLeeway); }
  bool operator()(const VRNMathPlane& plane) const {
    return All(plane.GetOrigin()) && plane.Frame().IsFinite() && !plane.Frame().IsScaling();
  }
  bool operator()(const Colour& colour) const { return All(colour.red, colour.green, colour.blue); }
  bool operator()(const CurveStyle& style) const {
    return All(style.colour) && std::isfinite(style.width);
  }
  // A mode can hold a byte that names no enumerator, such as 3, which fails here.
  bool operator()(const AnnotationPolyline& line) const {
    return All(line.points) && line.mode <= PolylineMode::kClosed;
  }
  bool operator()(const PlaneArc& arc) const {
    return All(arc.centre, arc.radius, arc.start, arc.end);
  }
  bool operator()(const Outline& outline) const { return All(outline.points); }
  // An AnnotationFill is a plain vector, so the visit takes the vector overload, which tests each
  // Outline.
  bool operator()(const AnnotationItem& item) const {
    return std::visit(*this, item.shape) && All(item.style);
  }
  bool operator()(const AnnotationDrawing& drawing) const {
    return All(drawing.plane, drawing.style, drawing.items);
  }
  bool operator()(const Annotation& annotation) const {
    return All(annotation.drawing, annotation.leaders, annotation.datum_targets);
  }
  bool operator()(const AnnotationView& view) const { return All(view.plane, view.annotations); }
  bool operator()(const Camera& camera) const {
    const auto& [position, direction, up, target] = camera.placement;
    return All(position, direction, up, target, camera.type.angle, camera.type.distance);
  }
  bool operator()(const SavedView& view) const {
    return All(view.camera, view.clipping_plane, view.annotations);
  }
};

}  // namespace

std::optional<std::string> AnnotationSet::FindFault() const {
  if (Check{annotations.size()}.All(annotations, views, saved_views)) return std::nullopt;
  return "an annotation or a view holds a value that is out of range";
}

}  // namespace pelorin
