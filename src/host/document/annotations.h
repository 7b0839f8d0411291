// The graphic annotations of a part, with the views that arrange them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "host/document/style.h"
#include "host/math/outlines.h"
#include "host/math/plane.h"

namespace pelorin {

// Whether an annotation may have that coordinate or size, in mm. Within this bound no measure
// overflows.
inline bool IsInReach(double length) { return std::abs(length) <= 1e12; }
inline bool IsInReach(const VRNMathPoint& point) {
  return IsInReach(point.x) && IsInReach(point.y) && IsInReach(point.z);
}

struct AnnotationType {
  VRNString type;     // "QVEX_QAN_Form"
  VRNString subtype;  // "QVEX_QAN_SUBTYPE_Flatness"

  bool operator==(const AnnotationType&) const = default;
  auto Fields() { return std::tie(type, subtype); }
};

enum class PolylineMode : std::uint8_t {
  kSegments = 0,  // each two points are a line of their own
  kOpen = 1,
  kClosed = 2,
};

struct AnnotationPolyline {
  std::vector<VRNMathPoint> points;
  PolylineMode mode = PolylineMode::kOpen;

  auto Fields() { return std::tie(points, mode); }
};

using AnnotationFill = std::vector<Outline>;

struct AnnotationItem {
  std::variant<AnnotationPolyline, PlaneArc, AnnotationFill> shape;
  CurveStyle style;

  auto Fields() { return std::tie(shape, style); }
};

// Items in the coordinates of one plane.
struct AnnotationDrawing {
  VRNMathPlane plane;
  CurveStyle style;
  std::vector<AnnotationItem> items;

  auto Fields() { return std::tie(plane, style, items); }
};

// Positions in AnnotationSet::annotations.
using AnnotationRanks = std::vector<std::uint32_t>;
// Ids of the part's geometry: ItemId::ToInt, or the mesh's own when there is only a mesh.
using GeometryLinks = std::vector<int>;

struct Annotation {
  AnnotationType type;
  VRNUnicodeString name;
  VRNUnicodeString text;
  bool visible = true;
  AnnotationDrawing drawing;
  std::vector<AnnotationDrawing> leaders;
  GeometryLinks links;
  AnnotationRanks datum_targets;

  auto Fields() {
    return std::tie(type, name, text, visible, drawing, leaders, links, datum_targets);
  }
};

// A plane, and the annotations that are placed in it.
struct AnnotationView {
  VRNUnicodeString name;
  VRNMathPlane plane;
  AnnotationRanks annotations;

  auto Fields() { return std::tie(name, plane, annotations); }
};

struct CameraPlacement {
  VRNMathPoint position;
  VRNMathVector direction;
  VRNMathVector up;
  VRNMathPoint target;

  auto Fields() { return std::tie(position, direction, up, target); }
};

enum class Projection : std::uint8_t { kParallel, kCentral };

struct CameraType {
  Projection projection = Projection::kParallel;
  double angle = 0;     // in degrees, across the diagonal of what it sees
  double distance = 0;  // to its target

  auto Fields() { return std::tie(projection, angle, distance); }
};

struct Camera {
  CameraPlacement placement;
  CameraType type;

  auto Fields() { return std::tie(placement, type); }
};

struct SavedView {
  VRNUnicodeString name;
  std::optional<Camera> camera;
  std::optional<VRNMathPlane> clipping_plane;
  AnnotationRanks annotations;
  std::optional<GeometryLinks> geometry;  // absent when it shows the whole part

  auto Fields() { return std::tie(name, camera, clipping_plane, annotations, geometry); }
};

struct AnnotationSet {
  std::vector<Annotation> annotations;
  std::vector<AnnotationView> views;
  std::vector<SavedView> saved_views;

  // What is wrong with a set that was loaded; everything else relies on there being nothing.
  std::optional<std::string> FindFault() const;

  auto Fields() { return std::tie(annotations, views, saved_views); }
};

}  // namespace pelorin
