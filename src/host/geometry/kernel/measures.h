#pragma once

#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "host/geometry/problem.h"
#include "host/geometry/shape.h"

namespace pelorin::geometry {

// Totals over every placed body. A centroid is the origin when its amount is 0.
struct Measures {
  // Solids.
  double volume = 0;
  double area = 0;
  VRNMathPoint centroid;
  // Shells, faces and bounded surfaces that belong to no solid.
  double shell_area = 0;
  VRNMathPoint shell_centroid;
  // Edges and bounded curves that belong to no face.
  double length = 0;
  VRNMathPoint wire_centroid;
  // Around all of these, and the points.
  VRNMathBox box;
  // What was lost on reading, or could not be measured.
  std::vector<Problem> problems;

  bool IsWhole() const { return problems.empty(); }
  auto Fields() {
    return std::tie(volume, area, centroid, shell_area, shell_centroid, length, wire_centroid, box,
                    problems);
  }
};

// Never throws for bad geometry; throws VRNInterrupted when the user asks to stop. `left_out` are
// bodies, or members of geometric sets.
Measures Measure(const Shape& shape, std::span<const ItemId> left_out = {});

// Measures single items, each once. The shape must outlive it.
class ItemMeasurer {
 public:
  explicit ItemMeasurer(const Shape& shape) : shape_(&shape) {}

  // Of a face or a bounded surface. Nothing for any other id, or when it cannot be measured.
  std::optional<double> Area(ItemId item);
  // Of an edge or a bounded curve; otherwise as Area.
  std::optional<double> Length(ItemId item);

 private:
  const Shape* shape_;
  std::unordered_map<ItemId, std::optional<double>> known_;
};

}  // namespace pelorin::geometry
