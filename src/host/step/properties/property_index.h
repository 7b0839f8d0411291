#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/sdai/sdai.h"

namespace pelorin {

// The names of the properties that the CAx-IF defines.
constexpr std::string_view kGeometricValidation = "geometric validation property";
constexpr std::string_view kTessellatedValidation = "tessellated validation property";
constexpr std::string_view kAssemblyValidation = "assembly validation property";
constexpr std::string_view kAttributeValidation = "attribute validation property";

// The NAME in lower case and with blanks for underscores, since writers differ in both.
VRNUnicodeString PlainName(const SdaiAppInstance* instance);

struct StatedProperty {
  VRNUnicodeString name;  // plain
  const SdaiAppInstance* definition = nullptr;
  const SdaiAppInstance* representation = nullptr;

  SdaiInstanceRange Items() const { return representation->GetAttr("ITEMS").Instances(); }
};

// A model's properties by what they are properties of. A property of a PRODUCT_DEFINITION_SHAPE
// belongs to the product definition or occurrence that has the shape.
class PropertyIndex {
 public:
  using Instances = std::vector<const SdaiAppInstance*>;

  explicit PropertyIndex(const SdaiModel& model);

  // In file order.
  std::span<const StatedProperty> Of(const SdaiAppInstance* owner) const;
  // The shape aspects that stand for the item with that number, and for nothing else.
  std::span<const SdaiAppInstance* const> AspectsOfItem(std::int64_t instance_number) const;
  // The shape aspects of a product definition that have properties, but name no geometry.
  std::span<const SdaiAppInstance* const> BareAspectsOf(const SdaiAppInstance* definition) const;
  // The product definitions that have properties, or such aspects.
  const Instances& Definitions() const { return definitions_; }

 private:
  void AddAspect(const SdaiAppInstance* aspect, const Instances& items);
  void NoteDefinition(const SdaiAppInstance* owner);

  std::unordered_map<const SdaiAppInstance*, std::vector<StatedProperty>> properties_;
  std::unordered_map<std::int64_t, Instances> aspects_of_item_;
  std::unordered_map<const SdaiAppInstance*, Instances> bare_aspects_;
  Instances definitions_;
};

}  // namespace pelorin
