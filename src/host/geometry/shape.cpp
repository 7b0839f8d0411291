/*
 * Finds the label of an item of a kind known only at run time, works out the transformation that
 * puts a map's bodies in place, and counts the solids and faces of a whole shape. The count starts
 * at the roots and goes down through mapped items into the bodies of their maps, which may hold
 * mapped items in turn. The shape is only read; what the count remembers lives in a counter made
 * for that one call.
 */
#include "host/geometry/shape.h"

#include <limits>

namespace pelorin::geometry {
namespace {

template <class Row>
const Label* LabelIn(const Table<Row>& table, ItemId item) {
  const Index<Row> index = item.As<Row>();
  return table.Has(index) ? &table[index].label : nullptr;
}

// Gives both kinds of target one name to call, so that the visit in PlacementOf needs no case for
// either.
VRNMathTransformation FrameOf(const Placement& target) { return target.Frame(); }

void AddUpToLargest(uint64_t& sum, uint64_t more) {
  constexpr uint64_t kLargest = std::numeric_limits<uint64_t>::max();
  // Compared before adding, since an unsigned sum would wrap: with 3 left below the largest value,
  // adding 5 gives the largest, not 1.
  sum = more > kLargest - sum ? kLargest : sum + more;
}

class Counter {
 public:
  explicit Counter(const Shape& shape) : shape_(shape), of_maps_(shape.maps.size()) {}

  Counts Count(const std::vector<BodyId>& bodies) {
    Counts total;
    for (const BodyId body : bodies) {
      const Counts counts =
          std::visit([&](const auto& content) { return Count(content); }, shape_[body].content);
      AddUpToLargest(total.solids, counts.solids);
      AddUpToLargest(total.faces, counts.faces);
    }
    return total;
  }

 private:
  Counts Count(const Solid& solid) const {
    return {.solids = 1, .faces = shape_[solid.outer.item].faces.size() + FacesOf(solid.voids)};
  }
  Counts Count(const SurfaceModel& model) const { return {.faces = FacesOf(model.shells)}; }
  static Counts Count(const Wireframe&) { return {}; }
  static Counts Count(const GeometricSet&) { return {}; }
  Counts Count(const MappedItem& item) {
    // Each map is counted once, however often it is placed. The reference outlives the nested
    // counts because the vector gets its full size in the constructor and never grows.
    std::optional<Counts>& known = of_maps_[item.map.value];
    if (!known) known = Count(shape_[item.map].bodies);
    return *known;
  }

  uint64_t FacesOf(const std::vector<Oriented<Shell>>& shells) const {
    uint64_t faces = 0;
    for (const Oriented<Shell>& shell : shells) faces += shape_[shell.item].faces.size();
    return faces;
  }

  const Shape& shape_;
  std::vector<std::optional<Counts>> of_maps_;
};

}  // namespace

// The axes are made square as ISO 10303-42 does it; the second decides whether they mirror.
VRNMathTransformation FrameOf(const TransformationOperator& target) {
  const VRNMath3x3Matrix axes =
      VRNMathTransformation::Frame(target.origin, target.axis_3, target.axis_1).GetMatrix();
  // Only the side that axis_2 points to matters, not its length or lean: against a second column
  // of (0, 1, 0), an axis_2 of (0, -1, 0.2) gives -1, so at scale 2 that column becomes (0, -2,
  // 0).
  const bool mirrors = Dot(axes.Column(1), target.axis_2.value_or(VRNMathVector{0, 1, 0})) < 0;
  const double scale = target.scale.value_or(1);
  return {VRNMath3x3Matrix(axes.Column(0) * scale, axes.Column(1) * (mirrors ? -scale : scale),
                           axes.Column(2) * scale),
          target.origin};
}

const Label* Shape::LabelOf(ItemId item) const {
  switch (item.kind()) {
    case ItemKind::kBody:
      return LabelIn(bodies, item);
    case ItemKind::kShell:
      return LabelIn(shells, item);
    case ItemKind::kWire:
      return LabelIn(wires, item);
    case ItemKind::kFace:
      return LabelIn(faces, item);
    case ItemKind::kEdge:
      return LabelIn(edges, item);
    case ItemKind::kVertex:
      return LabelIn(vertices, item);
    case ItemKind::kSurface:
      return LabelIn(surfaces, item);
    case ItemKind::kCurve:
      return LabelIn(curves, item);
    case ItemKind::kPoint:
      return LabelIn(points, item);
    case ItemKind::kNone:
      break;
  }
  return nullptr;
}

VRNMathTransformation PlacementOf(const Shape& shape, const MappedItem& item) {
  // The right-hand factor acts first, taking the bodies into the map origin's own frame. A rigid
  // inverse is enough there, as a placement has no scale.
  return std::visit([](const auto& target) { return FrameOf(target); }, item.target) *
         shape[item.map].origin.Frame().RigidInverse();
}

Counts CountPlaced(const Shape& shape) { return Counter(shape).Count(shape.roots); }

}  // namespace pelorin::geometry
