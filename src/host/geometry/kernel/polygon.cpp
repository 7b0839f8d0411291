/*
 * Turns a face bounded by poly loops alone into point loops, a normal and edge uses, and gives
 * nothing for other items. Each bound becomes a ring with its vector area. The ring of largest
 * area is taken as the outer one and supplies the normal; the rest are turned to run against it.
 */
#include "host/geometry/kernel/polygon.h"

#include <algorithm>

#include "host/geometry/kernel/failure.h"

namespace pelorin::geometry {
namespace {

bool IsPolygon(const Shape& shape, const Face& face) {
  const auto is_poly_loop = [&shape](const FaceBound& bound) {
    return std::holds_alternative<PolyLoop>(shape[bound.loop].path);
  };
  // The test for no bounds is needed because all_of holds for an empty list.
  return !face.bounds.empty() && std::ranges::all_of(face.bounds, is_poly_loop) &&
         (!face.surface || std::holds_alternative<Plane>(shape[face.surface].geometry));
}

struct Ring {
  std::vector<PointId> corners;
  VRNMathVector twice_area;
};

Ring RingOf(const Shape& shape, const FaceBound& bound) {
  Ring ring{std::get<PolyLoop>(shape[bound.loop].path).points};
  if (ring.corners.size() < 3) throw Unusable("a loop has fewer than three points");
  if (!bound.orientation) std::ranges::reverse(ring.corners);
  const VRNMathPoint first = Checked(shape, ring.corners.front()).position;
  VRNMathVector previous;
  // Sums a fan of triangles about the first corner: (0,0), (2,0), (2,1) gives 2 * 1 - 0 * 2 = 2
  // along the normal, for an area of 1.
  for (const PointId corner : ring.corners) {
    const VRNMathVector current = Checked(shape, corner).position - first;
    ring.twice_area += Cross(previous, current);
    previous = current;
  }
  return ring;
}

// The upper half of the key keeps it apart from the index of an edge.
EdgeUse UseOfSide(PointId from, PointId to) {
  // The key ignores direction: 3 to 7 and 7 to 3 both give 4 in the upper half and 7 in the lower,
  // and differ in forward.
  const auto [low, high] = std::minmax(from.value, to.value);
  return {(uint64_t{low} + 1) << 32 | high, from < to};
}

}  // namespace

std::optional<Polygon> AsPolygon(const Shape& shape, ItemId item) {
  const FaceId id = item.As<Face>();
  if (!id || !IsPolygon(shape, shape[id])) return std::nullopt;
  std::vector<Ring> rings;
  for (const FaceBound& bound : shape[id].bounds) rings.push_back(RingOf(shape, bound));
  const Ring& outer =
      *std::ranges::max_element(rings, {}, [](const Ring& ring) { return Norm(ring.twice_area); });

  Polygon polygon{.normal = Normalized(outer.twice_area)};
  for (Ring& ring : rings) {
    if (&ring != &outer && Dot(ring.twice_area, outer.twice_area) > 0) {
      std::ranges::reverse(ring.corners);
    }
    std::vector<VRNMathPoint>& loop = polygon.loops.emplace_back();
    // Beginning with the last corner makes the first use the closing side, so each use ends at the
    // point pushed with it.
    PointId previous = ring.corners.back();
    for (const PointId corner : ring.corners) {
      loop.push_back(shape[corner].position);
      polygon.uses.push_back(UseOfSide(std::exchange(previous, corner), corner));
    }
  }
  return polygon;
}

}  // namespace pelorin::geometry
