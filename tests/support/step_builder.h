// Builds the text of small STEP files, as another system would write them.
//
//   StepBuilder file;
//   const auto top = file.Product("top");
//   file.Place(top, file.Part("cube"), {.in_parent = file.Frame({100, 0, 0})});
//   const Imported imported(file);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/math/vector.h"
#include "host/sdai/editions.h"

namespace pelorin {

// Every instance is known by its label, "#n".
struct BuiltProduct {
  std::string product, formation, definition, shape, representation, context, origin;
};

struct BuiltOccurrence {
  std::string usage, shape, transformation, relationship, placement;
};

// A frame that is left empty is the origin of its product.
struct Placing {
  std::string name = "i";
  std::string in_parent;
  std::string in_child;
  bool swap_representations = false;
  bool swap_items = false;
};

class StepBuilder {
 public:
  enum class Unit { kMillimetre, kInch };

  explicit StepBuilder(StepEdition edition = StepEdition::kAp242);

  // Add("DIRECTION('',(0.,0.,1.))").
  std::string Add(std::string instance);
  // Replaces the first `from` in the instance's text, which must hold it.
  void Edit(const std::string& label, const std::string& from, const std::string& to);
  void Remove(const std::string& label);
  std::string Text() const;

  std::string Point(const VRNMathPoint& point, const std::string& name = "");
  // An absent direction is written as "$".
  std::string Frame(const VRNMathPoint& origin = {}, std::optional<VRNMathVector> axis = {},
                    std::optional<VRNMathVector> reference = {});
  // A solid from the origin to (side, side, side).
  std::string Cube(double side = 10);
  // Each is new, with its own units.
  std::string Context(Unit unit = Unit::kMillimetre);

  // With a plain representation that holds only its origin.
  BuiltProduct Product(const std::string& id, Unit unit = Unit::kMillimetre);
  // With a cube in a representation of its own kind.
  BuiltProduct Part(const std::string& id, double side = 10, Unit unit = Unit::kMillimetre);
  // Whose geometry is that file, named by an external identification or an associated document.
  BuiltProduct External(const std::string& id, const std::string& file);
  BuiltProduct Associated(const std::string& id, const std::string& file);

  void AddItem(const BuiltProduct& product, const std::string& item);
  // A new representation of the item, related to the product's.
  std::string Relate(const BuiltProduct& product, const std::string& item);

  BuiltOccurrence Place(const BuiltProduct& parent, const BuiltProduct& child,
                        const Placing& placing = {});
  // The same with a mapped item.
  std::string Map(const BuiltProduct& parent, const BuiltProduct& child,
                  const Placing& placing = {});

  // A property of the owner (a shape or a definition) whose representation holds the item.
  void State(const std::string& owner, const std::string& property, const std::string& item);
  // A geometric validation property: Measure("VOLUME", 1000), in mm.
  std::string Measure(const std::string& kind, double value);

 private:
  std::string& TextOf(const std::string& label);
  std::string FrameIn(const BuiltProduct& product, const std::string& frame);

  StepEdition edition_;
  std::vector<std::string> instances_;
  std::string product_context_, definition_context_, millimetre_, property_context_;
};

}  // namespace pelorin
