#pragma once

#include <unordered_set>
#include <vector>

#include "host/geometry/kernel/geometry_builder.h"
#include "host/geometry/problem.h"
#include "host/geometry/shape.h"

// What there is to measure or to mesh in a shape.
namespace pelorin::geometry {

using ItemSet = std::unordered_set<ItemId>;

// A face, or a bounded surface of a geometric set.
struct Sheet {
  ItemId item;
  bool reversed = false;
};

enum class ShellRole { kIndependent, kOuter, kVoid };

struct SheetGroup {
  ItemId item;  // the shell, or the set
  ShellRole role = ShellRole::kIndependent;
  std::vector<Sheet> sheets;
};

struct BodyParts {
  BodyId body;
  std::vector<SheetGroup> groups;
  std::vector<ItemId> strands;  // edges and curves of no face, and wires that have poly loops
  std::vector<ItemId> points;   // vertices and points
};

struct Inventory {
  // Each body that is placed, once, and before any mapped item that places it.
  std::vector<BodyParts> bodies;
  // What was lost on reading, and mapped items that have no sound placement.
  std::vector<Problem> problems;
};

Inventory TakeInventory(const Shape& shape, const ItemSet& left_out);

// These throw Unusable, or the kernel's exceptions.
std::vector<Span> SpansOfStrand(const Shape& shape, ItemId strand);
VRNMathPoint PositionOf(const Shape& shape, ItemId point);

}  // namespace pelorin::geometry
