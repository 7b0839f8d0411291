/*
 * Turns shape aspects whose description ends in "Geometric Set" into sets of a part, and adds
 * further sets from the geometric structure elements. SetIndex gathers the aspects of the whole
 * model and links them into trees; TreeReader flattens these into `part.sets`, where order and
 * depth express the nesting. Members are matched through the instance numbers of the part's items,
 * so the part's geometry must be read before its sets.
 */
#include "host/step/brep/set_reading.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "host/sdai/model.h"
#include "host/step/properties/user_attributes.h"
#include "host/step/tools.h"

namespace pelorin::brep {
namespace {

using geometry::ItemId;
using ItemsBySource = std::unordered_map<geometry::InstanceNumber, ItemId>;

// The shape aspects of a model that stand for geometrical sets.
class SetIndex {
 public:
  struct Aspect {
    const SdaiAppInstance* instance = nullptr;
    SdaiPrimitiveH items;
    std::vector<const Aspect*> children;
    bool is_child = false;
  };

  explicit SetIndex(const SdaiModel& model) {
    for (const SdaiAppInstance* aspect : model.GetEntityExtent("SHAPE_ASPECT")) {
      if (!aspect->GetAttr("DESCRIPTION").Text().ends_with("Geometric Set")) continue;
      Aspect& entry = aspects_[aspect];
      entry.instance = aspect;
      by_product_[nullptr].push_back(&entry);
      const SdaiAppInstance* product =
          aspect->GetAttr("OF_SHAPE").GetAttr("DEFINITION").AsInstance();
      // An aspect without a product stands under null already; entering it again would list it
      // there twice.
      if (product) by_product_[product].push_back(&entry);
    }
    if (!aspects_.empty()) Link(model);
  }

  // In file order; for null, all.
  std::span<const Aspect* const> Of(const SdaiAppInstance* product_definition) const {
    const auto found = by_product_.find(product_definition);
    return found == by_product_.end() ? std::span<const Aspect* const>() : found->second;
  }

 private:
  // Runs once all aspects are entered, since Find knows only those. If several representations
  // name one aspect, the last one gives the items.
  void Link(const SdaiModel& model) {
    for (const SdaiAppInstance* link : model.GetEntityExtent("SHAPE_DEFINITION_REPRESENTATION")) {
      if (Aspect* aspect = Find(link->GetAttr("DEFINITION").GetAttr("DEFINITION"))) {
        aspect->items = link->GetAttr("USED_REPRESENTATION").GetAttr("ITEMS");
      }
    }
    for (const SdaiAppInstance* link : model.GetEntityExtent("SHAPE_ASPECT_RELATIONSHIP")) {
      Aspect* parent = Find(link->GetAttr("RELATING_SHAPE_ASPECT"));
      Aspect* child = Find(link->GetAttr("RELATED_SHAPE_ASPECT"));
      if (!parent || !child) continue;
      parent->children.push_back(child);
      child->is_child = true;
    }
  }

  Aspect* Find(SdaiPrimitiveH aspect) {
    const auto found = aspects_.find(aspect.AsInstance());
    return found == aspects_.end() ? nullptr : &found->second;
  }

  // The lists by product and the children point into this map. An unordered_map keeps its elements
  // in place as it grows, which a vector would not.
  std::unordered_map<const SdaiAppInstance*, Aspect> aspects_;
  std::unordered_map<const SdaiAppInstance*, std::vector<const Aspect*>> by_product_;
};

// Lists each aspect once, whatever the relationships between them.
struct TreeReader {
  const ItemsBySource& items;
  std::vector<GeometricalSet>& sets;
  std::unordered_set<const SetIndex::Aspect*> listed = {};

  void Add(const SetIndex::Aspect& aspect, int depth) {
    // Depth is tested before the insertion, so an aspect that is too deep is not marked as listed
    // and can still be added later as a root.
    if (depth > GeometricalSet::kMaxDepth || !listed.insert(&aspect).second) return;
    GeometricalSet& set = sets.emplace_back();
    set.name = aspect.instance->GetAttr("NAME").Text();
    set.depth = depth;
    for (const SdaiAppInstance* element : aspect.items.Instances()) {
      const auto item = items.find(element->GetInstanceId());
      if (item != items.end()) set.elements.push_back(item->second);
    }
    if (VRNStepTools::AreUDAImported()) {
      set.user_properties = VRNStepImpUDA::GetEntityLinkedUserProperties(aspect.instance).part;
    }
    // The children come last: adding them grows `sets`, which can move its elements and leave the
    // reference `set` dangling.
    for (const SetIndex::Aspect* child : aspect.children) Add(*child, depth + 1);
  }
};

void AddViewSets(const GeometryElements& geometry_elements, const ItemsBySource& items,
                 ExactPart& part) {
  // Ordered by index, so the order of the sets does not depend on that of the unordered
  // `geometry_elements`.
  std::map<std::uint64_t, GeometricalSet> by_index;
  std::vector<ItemId>& hidden = part.presentation.hidden;
  for (const auto& [number, object] : geometry_elements) {
    const Var<VRNStepImpGeometricStructureElement> element = object;
    const auto item = items.find(number);
    if (!element || item == items.end()) continue;
    by_index[element->index].name = element->name;
    by_index[element->index].elements.push_back(item->second);
    if (!element->visible) hidden.push_back(item->second);
  }
  std::ranges::sort(hidden);
  hidden.erase(std::unique(hidden.begin(), hidden.end()), hidden.end());

  // A file that we wrote states these sets already.
  std::unordered_set<VRNUnicodeString> stated;
  for (const GeometricalSet& set : part.sets) stated.insert(set.name);
  for (auto& [index, set] : by_index) {
    std::ranges::sort(set.elements);
    // With "A" at index 2 and "B" at 5, a part that already has a set "A" gains only "B". What the
    // elements of "A" hide stays hidden all the same.
    if (!stated.contains(set.name)) part.sets.push_back(std::move(set));
  }
}

}  // namespace

void ReadSets(SdaiModel& model, const SdaiAppInstance* product_definition,
              const GeometryElements& geometry_elements, ExactPart& part) {
  const auto aspects = model.Attached<SetIndex>().Of(product_definition);
  if (aspects.empty() && geometry_elements.empty()) return;
  const ItemsBySource items = part.ItemsBySource();
  TreeReader reader{items, part.sets};
  // Roots go first. If a child C precedes its parent P in the file, C is skipped here, then P is
  // listed at depth 0 and C below it at depth 1.
  for (const SetIndex::Aspect* aspect : aspects) {
    if (!aspect->is_child) reader.Add(*aspect, 0);
  }
  // Those in a cycle, or too deep.
  for (const SetIndex::Aspect* aspect : aspects) reader.Add(*aspect, 0);
  AddViewSets(geometry_elements, items, part);
}

}  // namespace pelorin::brep
