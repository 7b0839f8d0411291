/*
 * Builds look-up tables of a model's properties once, and answers from them without searching the
 * model again. One pass over the property links groups the properties by owner and collects the
 * shape aspects among the owners. If there are any, a second step finds the geometry they name: an
 * aspect is then listed under its single item, under its product definition if it has none, or
 * under neither if it has several.
 */
#include "host/step/properties/property_index.h"

namespace pelorin {
namespace {

using ItemsByAspect = std::unordered_map<const SdaiAppInstance*, PropertyIndex::Instances>;

const SdaiAppInstance* OwnerBehind(SdaiPrimitiveH characterized) {
  if (characterized.IsKindOf("PRODUCT_DEFINITION_SHAPE"))
    return characterized.GetAttr("DEFINITION").AsInstance();
  return characterized.AsInstance();
}

// Enough of each aspect's items to tell none, one and several apart.
void AddItem(PropertyIndex::Instances& items, const SdaiAppInstance* item) {
  // Comparing with the last item is enough: a repeat of a lone item still counts as one, and once
  // two differ the answer is "several" whatever follows.
  if (item && !item->IsKindOf("PLACEMENT") && (items.empty() || items.back() != item))
    items.push_back(item);
}

// An aspect names its geometry by a shape representation of its own or, in newer files, by a usage.
ItemsByAspect FindItemsOfAspects(const SdaiModel& model) {
  ItemsByAspect found;
  for (const SdaiAppInstance* link : model.GetEntityExtent("SHAPE_DEFINITION_REPRESENTATION")) {
    const SdaiAppInstance* aspect =
        link->GetAttr("DEFINITION").GetAttr("DEFINITION").AsInstanceOf("SHAPE_ASPECT");
    if (!aspect) continue;
    PropertyIndex::Instances& items = found[aspect];
    for (const auto* item : link->GetAttr("USED_REPRESENTATION").GetAttr("ITEMS").Instances()) {
      if (items.size() > 1) break;
      AddItem(items, item);
    }
  }
  for (const SdaiAppInstance* usage : model.GetEntityExtent("GEOMETRIC_ITEM_SPECIFIC_USAGE")) {
    AddItem(found[usage->GetAttr("DEFINITION").AsInstance()],
            usage->GetAttr("IDENTIFIED_ITEM").AsInstance());
  }
  return found;
}

// The span looks into the map's own vector, so it lasts no longer than the index. An unknown key
// gives an empty span and adds no entry.
template <class Map>
std::span<const typename Map::mapped_type::value_type> ListAt(const Map& map,
                                                              const typename Map::key_type& key) {
  const auto found = map.find(key);
  if (found == map.end()) return {};
  return found->second;
}

}  // namespace

VRNUnicodeString PlainName(const SdaiAppInstance* instance) {
  return ReplaceAll(ToLower(Trim(Attr(instance, "NAME").AsString().value_or(""))), "_", " ");
}

PropertyIndex::PropertyIndex(const SdaiModel& model) {
  Instances aspects;
  for (const SdaiAppInstance* link : model.GetEntityExtent("PROPERTY_DEFINITION_REPRESENTATION")) {
    const SdaiAppInstance* definition = link->GetAttr("DEFINITION").AsInstance();
    if (IsKindOf(definition, "PRODUCT_DEFINITION_SHAPE")) continue;
    const SdaiAppInstance* owner = OwnerBehind(Attr(definition, "DEFINITION"));
    const SdaiAppInstance* representation = link->GetAttr("USED_REPRESENTATION").AsInstance();
    if (!owner || !representation) continue;
    // Has to come before properties_[owner], which adds the key itself: NoteDefinition would then
    // find it there and leave the owner out of definitions_.
    NoteDefinition(owner);
    std::vector<StatedProperty>& properties = properties_[owner];
    // An empty list means that this is the owner's first property, so an aspect with several is
    // collected once.
    if (properties.empty() && owner->IsKindOf("SHAPE_ASPECT")) aspects.push_back(owner);
    properties.push_back({PlainName(definition), definition, representation});
  }
  if (aspects.empty()) return;
  ItemsByAspect items = FindItemsOfAspects(model);
  // For an aspect that neither search met, the operator makes an empty list, which AddAspect takes
  // as naming no geometry.
  for (const SdaiAppInstance* aspect : aspects) AddAspect(aspect, items[aspect]);
}

void PropertyIndex::AddAspect(const SdaiAppInstance* aspect, const Instances& items) {
  if (items.size() == 1) aspects_of_item_[items.front()->GetInstanceId()].push_back(aspect);
  if (!items.empty()) return;
  const SdaiAppInstance* owner = OwnerBehind(aspect->GetAttr("OF_SHAPE"));
  NoteDefinition(owner);
  bare_aspects_[owner].push_back(aspect);
}

// A key in properties_ doubles as the mark of a definition already listed. A definition that has
// nothing but bare aspects gets an empty list here, so Of gives an empty span for it.
void PropertyIndex::NoteDefinition(const SdaiAppInstance* owner) {
  if (IsKindOf(owner, "PRODUCT_DEFINITION") && properties_.try_emplace(owner).second)
    definitions_.push_back(owner);
}

std::span<const StatedProperty> PropertyIndex::Of(const SdaiAppInstance* owner) const {
  return ListAt(properties_, owner);
}

std::span<const SdaiAppInstance* const> PropertyIndex::AspectsOfItem(
    std::int64_t instance_number) const {
  return ListAt(aspects_of_item_, instance_number);
}

std::span<const SdaiAppInstance* const> PropertyIndex::BareAspectsOf(
    const SdaiAppInstance* definition) const {
  return ListAt(bare_aspects_, definition);
}

}  // namespace pelorin
