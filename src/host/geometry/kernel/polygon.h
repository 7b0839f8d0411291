#pragma once

#include <optional>
#include <vector>

#include "host/geometry/kernel/shell_orientation.h"
#include "host/geometry/shape.h"

namespace pelorin::geometry {

// A flat face that poly loops bound. Faceted bodies have very many, and need little of the kernel.
struct Polygon {
  // The outer loop runs anticlockwise about the normal, holes the other way.
  std::vector<std::vector<VRNMathPoint>> loops;
  std::optional<VRNMathVector> normal;  // none when it has no area
  std::vector<EdgeUse> uses;
};

// Nothing for any other item. Throws Unusable.
std::optional<Polygon> AsPolygon(const Shape& shape, ItemId item);

}  // namespace pelorin::geometry
