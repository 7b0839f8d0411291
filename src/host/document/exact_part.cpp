/*
 * Measures a part's geometry and checks a part that was loaded. Both forms of Measured hand the
 * shape to geometry::Measure with the ids that LeftOut gathers; the form without a scope keeps its
 * result in measures_. FindFault goes from the shape to the items named about it, then to the
 * order of the sets, and returns the first fault it meets.
 */
#include "host/document/exact_part.h"

#include "host/geometry/checks.h"
#include "host/geometry/field_walk.h"

namespace pelorin {
namespace {

using geometry::ItemId;

// One failed lookup clears `sound` for good, so a single check can serve several walks.
struct ItemCheck {
  const geometry::Shape& shape;
  bool sound = true;

  template <class Id>
  requires std::same_as<Id, ItemId> || std::same_as<Id, geometry::BodyId>
  void operator()(Id item) { sound &= shape.LabelOf(item) != nullptr; }
};

// Depths may rise by one at most from set to set and fall by any amount: 0, 1, 2, 1 passes, while
// 0, 2 fails as 2 > 0 + 1. With `previous` at -1 the first set must have depth 0; an empty list
// passes.
bool FormATree(const std::vector<GeometricalSet>& sets) {
  int previous = -1;
  for (const GeometricalSet& set : sets) {
    if (set.depth < 0 || set.depth > previous + 1 || set.depth > GeometricalSet::kMaxDepth) {
      return false;
    }
    previous = set.depth;
  }
  return true;
}

}  // namespace

const geometry::Measures& ExactPart::Measured() const {
  if (!measures_) measures_ = geometry::Measure(shape, LeftOut({}));
  return *measures_;
}

geometry::Measures ExactPart::Measured(const MeasureScope& scope) const {
  return geometry::Measure(shape, LeftOut(scope));
}

std::vector<ItemId> ExactPart::LeftOut(const MeasureScope& scope) const {
  std::vector<ItemId> left_out;
  for (const ConstructionGeometry& some : construction) {
    left_out.insert(left_out.end(), some.bodies.begin(), some.bodies.end());
  }
  if (!scope.supplementary) {
    for (geometry::BodyId body{0}; shape.bodies.Has(body); ++body.value) {
      const geometry::Body::Content& content = shape[body].content;
      if (!std::holds_alternative<geometry::Solid>(content) &&
          !std::holds_alternative<geometry::MappedItem>(content)) {
        left_out.push_back(body);
      }
    }
  }
  // The measure takes no notice of other kinds of item, such as the faces of a solid.
  if (!scope.hidden) {
    left_out.insert(left_out.end(), presentation.hidden.begin(), presentation.hidden.end());
    for (const ItemCollection& layer : presentation.layers) {
      if (layer.hidden) left_out.insert(left_out.end(), layer.items.begin(), layer.items.end());
    }
  }
  return left_out;
}

std::unordered_map<geometry::InstanceNumber, ItemId> ExactPart::ItemsBySource() const {
  std::unordered_map<geometry::InstanceNumber, ItemId> items;
  ForEachItem([&](ItemId item, const geometry::Label& label) {
    // Bodies are visited first and emplace keeps the first item for a number, so a body wins over
    // a face with the same source.
    if (label.source != 0) items.emplace(label.source, item);
  });
  return items;
}

std::optional<std::string> ExactPart::FindFault() const {
  if (auto fault = geometry::FindStructuralFault(shape)) return fault;
  ItemCheck items{shape};
  geometry::WalkFields(construction, items);
  geometry::WalkFields(presentation, items);
  geometry::WalkFields(sets, items);
  if (!items.sound) return "a style, a layer or a set names an item that is not there";
  if (!FormATree(sets)) return "its geometrical sets do not form a tree";
  return std::nullopt;
}

}  // namespace pelorin
