// The exact geometry of a part, with all that is said about its items.
#pragma once

#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "host/document/attributes.h"
#include "host/document/style.h"
#include "host/geometry/kernel/measures.h"
#include "host/geometry/shape.h"

namespace pelorin {

struct GeometricalSet {
  // Of the tree of sets.
  static constexpr int kMaxDepth = 100;

  VRNUnicodeString name;
  VRNString kind = "GS";  // "OGS" when the order of its elements matters
  std::vector<geometry::ItemId> elements;
  UserProperties user_properties;
  // Sets are listed in pre-order; those of depth 0 belong to the part itself.
  int32_t depth = 0;

  auto Fields() { return std::tie(name, kind, elements, user_properties, depth); }
};

// Geometry that serves to build or to annotate the part, and is none of its material.
struct ConstructionGeometry {
  struct AxisSystem {
    VRNUnicodeString name;
    geometry::Placement placement;

    auto Fields() { return std::tie(name, placement); }
  };

  VRNUnicodeString name;
  std::vector<geometry::BodyId> bodies;  // among the shape's roots
  std::vector<AxisSystem> axis_systems;

  auto Fields() { return std::tie(name, bodies, axis_systems); }
};

// What the measures of a part take in, besides its material. The construction geometry is never
// measured.
struct MeasureScope {
  // All that is no solid: surface models, wireframes and GEOMETRIC_SET bodies.
  bool supplementary = true;
  // Bodies and members of geometric sets that are hidden or on a hidden layer. A solid is measured
  // whole or not at all, whatever is said of its faces.
  bool hidden = true;

  bool IsWhole() const { return supplementary && hidden; }
};

struct ExactPart {
  geometry::Shape shape;
  // What the source held and the shape lacks, and why.
  std::vector<geometry::Problem> losses;
  std::vector<ConstructionGeometry> construction;
  Presentation presentation;
  std::vector<GeometricalSet> sets;

  // Of all but the construction geometry. The first call measures, so the shape must be complete.
  const geometry::Measures& Measured() const;
  // Measures anew what the scope takes in.
  geometry::Measures Measured(const MeasureScope& scope) const;

  // Calls `visit` with the id and the label of every item of the shape.
  template <class Visit>
  void ForEachItem(Visit visit) const {
    const auto visit_rows = [&]<class Row>(const geometry::Table<Row>& table) {
      for (geometry::Index<Row> row{0}; table.Has(row); ++row.value) visit(row, table[row].label);
    };
    std::apply([&](const auto&... tables) { (visit_rows(tables), ...); },
               std::tie(shape.bodies, shape.shells, shape.wires, shape.faces, shape.edges,
                        shape.vertices, shape.surfaces, shape.curves, shape.points));
  }
  // The items by the numbers of the instances that they were read from. Made anew on each call.
  std::unordered_map<geometry::InstanceNumber, geometry::ItemId> ItemsBySource() const;

  // What is wrong with a part that was loaded; everything else relies on there being nothing.
  std::optional<std::string> FindFault() const;

  auto Fields() { return std::tie(shape, losses, construction, presentation, sets); }

 private:
  std::vector<geometry::ItemId> LeftOut(const MeasureScope& scope) const;

  mutable std::optional<geometry::Measures> measures_;
};

}  // namespace pelorin
