// A filled region in its two forms, triangles and outlines, and the way from each to the other.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

#include "host/math/vector.h"

namespace pelorin {

struct FilledRegion {
  using Triangle = std::array<std::uint32_t, 3>;  // positions in `points`

  std::vector<VRNMathPoint> points;
  std::vector<Triangle> triangles;

  bool HasSoundIndexes() const;
  // The triangle's normal, as long as its area.
  VRNMathVector AreaVector(const Triangle& triangle) const;
  double Area() const;
};

// A closed loop, whose first point is not repeated. Each outer one is followed by its holes.
struct Outline {
  std::vector<VRNMathPoint> points;
  bool is_hole = false;

  // Its normal, as long as the area inside it.
  VRNMathVector AreaVector() const;

  auto Fields() { return std::tie(points, is_hole); }
};

struct VRNPolyGetHolesOper {
  // All the boundary loops, however the triangles are wound. Triangulate gives the same region
  // back: a piece that is not flat, or that overlaps itself, has a loop for each triangle.
  static std::vector<Outline> Run(const FilledRegion& region);
};

// Adds no points. Loops may touch; a piece whose loops cross is left out.
FilledRegion Triangulate(std::span<const Outline> outlines);

}  // namespace pelorin
