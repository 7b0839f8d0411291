/*
 * Builds tables of styles, visibility, layers and groups from a model's instances and answers for
 * items from them. The tables are attached to the model and keyed by instance number. Building the
 * styles needs the visibility table and StyleScopes, and building the layers needs the visibility
 * table, so visibility must never ask for either of those two in return. ReadPresentation looks up
 * the instance numbers of one part's items and gathers the results by item id.
 */
#include "host/step/presentation/style_reader.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "host/exchange/messages.h"
#include "host/step/presentation/style_decoder.h"
#include "host/step/presentation/style_scope.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

using Instances = std::vector<SdaiAppInstance*>;
using InstanceSet = std::unordered_set<const SdaiAppInstance*>;

// An occurrence is hidden through a styled item, which must have some colour.
constexpr Colour kColourOfHiding{1, 1, 1};

// Sorting comes first because std::unique drops equal neighbours only: {7, 3, 7} becomes {3, 7, 7}
// and then {3, 7}.
std::vector<geometry::ItemId> SortedOnce(std::vector<geometry::ItemId> items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

// Layers and groups may name an item by its styled item.
const SdaiAppInstance& Unstyled(const SdaiAppInstance& member) {
  const SdaiAppInstance* item = member.GetAttr("ITEM").AsInstance();
  return item ? *item : member;
}

// Keeps items that are hidden themselves apart from those in a hidden layer. IsVisible counts
// both, but HiddenAmong reports just the first, since a hidden layer is passed on with a flag of
// its own. `named_` holds what the file's INVISIBILITY instances name directly, for the tables
// that ask through IsNamed.
class VisibilityTable {
 public:
  explicit VisibilityTable(SdaiModel& model) {
    for (const SdaiAppInstance* invisibility : model.GetEntityExtent("INVISIBILITY")) {
      // That kind holds in one view only.
      if (invisibility->IsKindOf("CONTEXT_DEPENDENT_INVISIBILITY")) continue;
      for (const SdaiAppInstance* named : invisibility->GetAttr("INVISIBLE_ITEMS").Instances()) {
        // Several INVISIBILITY instances may name the same thing; its members are walked once.
        if (named_.insert(named).second) Hide(*named);
      }
    }
  }

  bool IsNamed(const SdaiAppInstance* instance) const { return named_.contains(instance); }
  bool IsHiddenItself(std::int64_t number) const { return hidden_.contains(number); }
  bool IsVisible(std::int64_t number) const {
    return !IsHiddenItself(number) && !in_hidden_layer_.contains(number);
  }

  // Showing an item clears both marks, so it becomes visible even if its layer is hidden. `named_`
  // is left alone and goes on telling what the file said.
  void Update(std::int64_t number, bool visible) {
    if (visible) {
      hidden_.erase(number);
      in_hidden_layer_.erase(number);
    } else {
      hidden_.insert(number);
    }
  }

 private:
  void Hide(const SdaiAppInstance& named) {
    hidden_.insert(named.GetInstanceId());
    if (named.IsKindOf("STYLED_ITEM")) HideStyled(named);
    for (const SdaiAppInstance* item : named.GetAttr("ITEMS").Instances())
      hidden_.insert(item->GetInstanceId());
    // A layer may list a styled item instead of its geometry. Both numbers are entered, so a
    // question about either finds the mark.
    for (const SdaiAppInstance* member : named.GetAttr("ASSIGNED_ITEMS").Instances())
      in_hidden_layer_.insert({member->GetInstanceId(), Unstyled(*member).GetInstanceId()});
  }

  // The first assignment decides what is hidden. If it belongs to an occurrence, that occurrence
  // is hidden and the shared geometry stays visible elsewhere; otherwise the geometry itself is.
  // Without an assignment the default scope applies, which means the geometry. For a scope that is
  // not carried, nothing beyond the styled item's own number is entered.
  void HideStyled(const SdaiAppInstance& styled_item) {
    const SdaiAppInstance* assignment = styled_item.GetAttr("STYLES").Instances().First();
    const StyleScope scope =
        assignment ? styled_item.Model()->Attached<StyleScopes>().Of(&styled_item, *assignment)
                   : StyleScope();
    if (!scope.carried) return;
    hidden_.insert((scope.occurrence ? *scope.occurrence : Unstyled(styled_item)).GetInstanceId());
  }

  InstanceSet named_;
  std::unordered_set<std::int64_t> hidden_;
  std::unordered_set<std::int64_t> in_hidden_layer_;
};

// Plain styled items, then those that over-ride and are over-ridden in turn, then the rest.
Instances InOrderOfPrecedence(Instances styled_items) {
  InstanceSet over_ridden;
  // What stable_partition returns is the tail that fails the test, here the over-riding items.
  // Being stable, it keeps file order within each part.
  const auto over_riding = std::ranges::stable_partition(
      styled_items, [](const auto* item) { return !item->IsKindOf("OVER_RIDING_STYLED_ITEM"); });
  for (const SdaiAppInstance* item : over_riding)
    over_ridden.insert(item->GetAttr("OVER_RIDDEN_STYLE").AsInstance());
  // Suppose the file lists C, B, A, where C over-rides B and B over-rides A. The tail is C, B and
  // `over_ridden` holds B and A, so B moves ahead of C. The result A, B, C lets the last style
  // applied win.
  std::ranges::stable_partition(over_riding,
                                [&](const auto* item) { return over_ridden.contains(item); });
  return styled_items;
}

// Several styled items may set one instance number. Apply lays each over what is there, so the
// order in which Read visits them decides the outcome. Without the import of colours the table
// starts empty.
class StyleTable {
 public:
  explicit StyleTable(SdaiModel& model) {
    if (VRNStepTools::AreColorsLayersImported()) Read(model);
  }

  const Style* Find(std::int64_t number) const {
    const auto found = styles_.find(number);
    return found == styles_.end() ? nullptr : &found->second;
  }
  // Unlike Apply, this discards the whole earlier style, and a pointer that Find gave for the
  // number sees the new one.
  void Set(std::int64_t number, const Style& style) { styles_[number] = style; }

 private:
  void Read(SdaiModel& model) {
    const StyleScopes& scopes = model.Attached<StyleScopes>();
    const VisibilityTable& visibility = model.Attached<VisibilityTable>();
    StyleDecoder decoder;
    InstanceSet used_by_context;
    size_t lost = 0;
    for (const SdaiAppInstance* styled :
         InOrderOfPrecedence(model.GetEntityExtent("STYLED_ITEM"))) {
      for (const SdaiAppInstance* assignment : styled->GetAttr("STYLES").Instances()) {
        const StyleScope scope = scopes.Of(styled, *assignment);
        const Style& style = decoder.Decode(*assignment);
        // Assignments that could not be carried are remembered too. Otherwise the loop at the end
        // would take up the style of a single face in one occurrence, find no item with it, and
        // colour the entire occurrence.
        if (!scope.IsItemsOwn()) used_by_context.insert(assignment);
        if (!scope.carried) {
          ++lost;
        } else if (!scope.occurrence) {
          Apply(styled->GetAttr("ITEM").AsInstance(), style);
        } else if (!visibility.IsNamed(styled) || style.MainColour() != kColourOfHiding) {
          // Skipped when an INVISIBILITY names the styled item and its colour is white, because
          // that colour may be there merely to make the hiding possible. A named styled item in
          // red still colours its occurrence.
          Apply(scope.occurrence, style);
          // Older assemblies know an occurrence by its mapped item.
          Apply(styled->GetAttr("ITEM").AsInstanceOf("MAPPED_ITEM"), style);
        }
      }
    }
    // An occurrence whose geometry is not in the file has an assignment, but no styled item.
    for (const SdaiAppInstance* assignment :
         model.GetEntityExtent("PRESENTATION_STYLE_BY_CONTEXT")) {
      if (!used_by_context.contains(assignment))
        Apply(scopes.Of(nullptr, *assignment).occurrence, decoder.Decode(*assignment));
    }
    // Counts uses of assignments, not items, and reports them in one message per model.
    if (lost > 0) PutMsgPars({Concat(lost)}, "VRNStepMsg.Imp.ContextStylesLost");
  }

  void Apply(const SdaiAppInstance* target, const Style& style) {
    // A null target or an empty style makes no entry, so Find gives null for it and not a style
    // with nothing in it.
    if (target && !style.IsEmpty()) Overlay(styles_[target->GetInstanceId()], style);
  }

  std::unordered_map<std::int64_t, Style> styles_;
};

// The layers, or the groups, of a file.
class Collections {
 public:
  void Add(const SdaiAppInstance* named, SdaiInstanceRange members, bool hidden) {
    ItemCollection heading{Attr(named, "NAME").Text(), Attr(named, "DESCRIPTION").Text(), hidden};
    // Layers of the same name become one, unless one is hidden and the other is not: visible A,
    // visible A and hidden A get ranks 0, 0 and 1. The first one's description is kept. The key
    // copies the name before the heading is moved away below.
    const auto [rank, is_new] = ranks_.try_emplace({heading.name, hidden}, headings_.size());
    if (is_new) headings_.push_back(std::move(heading));
    for (const SdaiAppInstance* member : members)
      memberships_[Unstyled(*member).GetInstanceId()].push_back(rank->second);
  }

  // Those that hold any of the items, in file order.
  std::vector<ItemCollection> Holding(std::span<const ItemSource> items) const {
    if (memberships_.empty()) return {};
    // Ordered by rank, which is the index in `headings_`, so the result follows the file. The work
    // depends on the items asked for and their memberships, not on the number of layers in the
    // file.
    std::map<size_t, std::vector<geometry::ItemId>> members;
    for (const ItemSource& source : items) {
      const auto found = memberships_.find(source.instance_number);
      if (found == memberships_.end()) continue;
      for (const size_t rank : found->second) members[rank].push_back(source.item);
    }
    std::vector<ItemCollection> collections;
    // An item can arrive twice, through two of its instances or because a layer lists both it and
    // its styled item.
    for (auto& [rank, ids] : members)
      collections.emplace_back(headings_[rank]).items = SortedOnce(std::move(ids));
    return collections;
  }

 private:
  std::vector<ItemCollection> headings_;
  std::map<std::pair<VRNUnicodeString, bool>, size_t> ranks_;
  std::unordered_map<std::int64_t, std::vector<size_t>> memberships_;
};

// Layers take their hidden flag from what the file names, so a later UpdateVisibility does not
// change it. Groups are entered as not hidden, and several assignments to one group merge by its
// name.
struct CollectionTables {
  explicit CollectionTables(SdaiModel& model) {
    if (!VRNStepTools::AreColorsLayersImported()) return;
    const VisibilityTable& visibility = model.Attached<VisibilityTable>();
    for (const SdaiAppInstance* layer : model.GetEntityExtent("PRESENTATION_LAYER_ASSIGNMENT"))
      layers.Add(layer, layer->GetAttr("ASSIGNED_ITEMS").Instances(), visibility.IsNamed(layer));
    for (const SdaiAppInstance* link : model.GetEntityExtent("APPLIED_GROUP_ASSIGNMENT"))
      groups.Add(link->GetAttr("ASSIGNED_GROUP").AsInstance(), link->GetAttr("ITEMS").Instances(),
                 false);
  }

  Collections layers;
  Collections groups;
};

// Styles are laid over each other in the order of `items`. If the representation gives a red
// surface and the item itself just a curve, the item ends with both. Items without a style are
// left out, and the rest come sorted by id.
std::vector<ItemStyle> StylesOf(const StyleTable& table, std::span<const ItemSource> items) {
  std::map<geometry::ItemId, Style> by_item;
  for (const ItemSource& source : items) {
    if (const Style* style = table.Find(source.instance_number))
      Overlay(by_item[source.item], *style);
  }
  std::vector<ItemStyle> styles;
  styles.reserve(by_item.size());
  for (const auto& [item, style] : by_item) styles.push_back({item, style});
  return styles;
}

std::vector<geometry::ItemId> HiddenAmong(const VisibilityTable& table,
                                          std::span<const ItemSource> items) {
  std::vector<geometry::ItemId> hidden;
  for (const ItemSource& source : items) {
    if (table.IsHiddenItself(source.instance_number)) hidden.push_back(source.item);
  }
  return SortedOnce(std::move(hidden));
}

}  // namespace

const Style* GetPropertieImport(SdaiModel& model, std::int64_t instance_number) {
  return model.Attached<StyleTable>().Find(instance_number);
}

const Style* GetPropertieImport(const SdaiAppInstance* instance) {
  return instance ? GetPropertieImport(*instance->Model(), instance->GetInstanceId()) : nullptr;
}

// The table is built from the file before Set runs, so reading cannot later overwrite the style
// given here.
void SetPropertieImport(const SdaiAppInstance& item, const Style& style) {
  item.Model()->Attached<StyleTable>().Set(item.GetInstanceId(), style);
}

bool VRNStepImpVisibilityMngr::IsVisible(SdaiModel& model, std::int64_t instance_number) {
  return model.Attached<VisibilityTable>().IsVisible(instance_number);
}

void VRNStepImpVisibilityMngr::UpdateVisibility(SdaiModel& model, std::int64_t instance_number,
                                                bool visible) {
  model.Attached<VisibilityTable>().Update(instance_number, visible);
}

Presentation ReadPresentation(SdaiModel& model, std::span<const ItemSource> items) {
  const CollectionTables& collections = model.Attached<CollectionTables>();
  return {StylesOf(model.Attached<StyleTable>(), items),
          HiddenAmong(model.Attached<VisibilityTable>(), items), collections.layers.Holding(items),
          collections.groups.Holding(items)};
}

}  // namespace pelorin
