/*
 * Gathers the colours, layers and groups of the written parts in tables attached to the model.
 * WritePresentation takes one part at a time, and does its work only between the opening and
 * closing calls: it creates styled items at once and lists them as faces, bodies or curves, while
 * layers and groups are merged across parts. The closing calls write those merged layers and
 * groups. The three CreateMDGPR functions each wrap one list of styled items in a representation
 * for the given context, and empty it.
 */
#include "host/step/presentation/export_tables.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "host/step/presentation/style_writer.h"
#include "host/step/schema_limits.h"

namespace pelorin {
namespace {

using geometry::ItemId;
using geometry::ItemKind;
using Instances = std::vector<const SdaiAppInstance*>;

// The layers, or the groups, of all parts in a model, in the order in which they were first met.
class Collections {
 public:
  struct Entry {
    ItemCollection heading;
    Instances members;
  };

  void Add(const ItemCollection& collection, const WrittenItems& written) {
    // The entry is looked up at the first item that has an instance, so a collection with none
    // written leaves no empty layer or group. The pointer holds through the loop because nothing
    // is added to entries_ meanwhile.
    for (Entry* entry = nullptr; const ItemId item : collection.items) {
      const SdaiAppInstance* instance = written.instance(item);
      if (!instance) continue;
      if (!entry) entry = &EntryOf(collection);
      entry->members.push_back(instance);
    }
  }

  std::vector<Entry> Take() {
    // The ranks are positions in entries_, so they must go when the entries do; otherwise a later
    // Add would index an emptied vector.
    ranks_.clear();
    return std::exchange(entries_, {});
  }

 private:
  Entry& EntryOf(const ItemCollection& collection) {
    // Name and hidden flag together are the key: "A" shown in two parts is one entry with the
    // members of both, while "A" hidden is another. The first description met is kept.
    const auto [rank, is_new] =
        ranks_.try_emplace({collection.name, collection.hidden}, entries_.size());
    if (is_new) entries_.push_back({{collection.name, collection.description, collection.hidden}});
    return entries_[rank->second];
  }

  std::vector<Entry> entries_;
  std::map<std::pair<VRNUnicodeString, bool>, size_t> ranks_;
};

struct ExportTables {
  explicit ExportTables(const SdaiModel&) {}

  bool colours_open = false;
  bool groups_open = false;
  Instances styled_faces;
  Instances styled_bodies;
  Instances styled_curves;
  std::unordered_map<const SdaiAppInstance*, SdaiAppInstance*> first_style_of_body;
  Collections layers;
  Collections groups;
};

ExportTables& TablesOf(SdaiModel& model) { return model.Attached<ExportTables>(); }

// Writes the styled items of one part.
class PartStyler {
 public:
  PartStyler(SdaiModel& model, const WrittenItems& written) : model_(model), written_(written) {}

  void StyleAll(const std::vector<ItemStyle>& styles) {
    // Bodies come before shells, and shells before faces, whose styles over-ride theirs.
    std::vector<const ItemStyle*> ordered;
    ordered.reserve(styles.size());
    for (const ItemStyle& style : styles) ordered.push_back(&style);
    // InheritedBy relies on this order: an owner must be in styled_ before what it owns. Being
    // stable, the sort keeps the given order within a kind, so the first of two styles for one
    // item wins.
    std::ranges::stable_sort(ordered, {},
                             [](const ItemStyle* style) { return style->item.kind(); });
    for (const ItemStyle* style : ordered) StyleOnce(style->item, style->style);
  }

  // Only a styled item can be hidden, so one without a style is given the null style.
  void Hide(ItemId item) { CreateSdaiInvisibility(model_, StyleOnce(item, {})); }

 private:
  SdaiAppInstance* StyleOnce(ItemId item, const Style& style) {
    const SdaiAppInstance* instance = written_.instance(item);
    if (!instance) return nullptr;
    // An item styled before keeps its styled item. This is how Hide, run after StyleAll, marks the
    // existing one instead of adding a null style.
    if (const auto found = styled_.find(item); found != styled_.end()) return found->second;
    SdaiAppInstance* styled_item = CreateSdaiOverRidingSI(model_, " ", CreateSdaiPSA(model_, style),
                                                          instance, InheritedBy(item));
    if (item.kind() == ItemKind::kBody || item.kind() == ItemKind::kShell) {
      Ajoute_ListOfSIBrep(styled_item);
    } else if (item.kind() == ItemKind::kFace || item.kind() == ItemKind::kSurface) {
      TablesOf(model_).styled_faces.push_back(styled_item);
    } else {
      AjouteEdgeWireSI(styled_item);
    }
    return styled_[item] = styled_item;
  }

  // The styled item of its nearest owner that has one.
  const SdaiAppInstance* InheritedBy(ItemId item) const {
    if (!written_.owner) return nullptr;
    // Climbs only while the kind falls, so the loop must end. For a face in an unstyled shell of a
    // styled body, the shell is not found, item becomes the shell and owner the body, whose styled
    // item is returned.
    for (ItemId owner = written_.owner(item); owner && owner.kind() < item.kind();
         item = std::exchange(owner, written_.owner(owner))) {
      if (const auto found = styled_.find(owner); found != styled_.end()) return found->second;
    }
    return nullptr;
  }

  SdaiModel& model_;
  const WrittenItems& written_;
  std::unordered_map<ItemId, SdaiAppInstance*> styled_;
};

void WriteStyledItems(SdaiModel& model, Instances& styled_items, const SdaiAppInstance* context) {
  if (styled_items.empty()) return;
  Make(model, "MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION")
      .Set("NAME", " ")
      .Set("ITEMS", styled_items)
      .Set("CONTEXT_OF_ITEMS", context);
  // Emptied so that the next call, perhaps with another context, does not list these items again.
  styled_items.clear();
}

}  // namespace

void AllocateColourExported(SdaiModel& model) { TablesOf(model).colours_open = true; }

void DeleteColourExported(SdaiModel& model) {
  ExportTables& tables = TablesOf(model);
  tables.colours_open = false;
  // Layers wait until here because their members can come from several parts, and one assignment
  // lists them together.
  for (const auto& [layer, members] : tables.layers.Take()) {
    const SdaiAppInstance* assignment = Make(model, "PRESENTATION_LAYER_ASSIGNMENT")
                                            .Set("NAME", layer.name)
                                            .Set("DESCRIPTION", layer.description)
                                            .Set("ASSIGNED_ITEMS", members);
    if (layer.hidden) CreateSdaiInvisibility(model, assignment);
  }
}

void VRNStepGroups::InitExport(SdaiModel& model) { TablesOf(model).groups_open = true; }

void VRNStepGroups::CloseExport(SdaiModel& model) {
  ExportTables& tables = TablesOf(model);
  tables.groups_open = false;
  for (const auto& [heading, members] : tables.groups.Take()) {
    // Asked only once there is a group to write. On a refusal the groups are dropped, as Take()
    // has already emptied the table.
    if (!SchemaHolds(model, "APPLIED_GROUP_ASSIGNMENT", "VRNStepMsg.Exp.NoGroups")) return;
    const SdaiAppInstance* group =
        Make(model, "GROUP").Set("NAME", heading.name).Set("DESCRIPTION", heading.description);
    Make(model, "APPLIED_GROUP_ASSIGNMENT").Set("ASSIGNED_GROUP", group).Set("ITEMS", members);
  }
}

void WritePresentation(SdaiModel& model, const Presentation& presentation,
                       const WrittenItems& written) {
  ExportTables& tables = TablesOf(model);
  // Groups have a switch of their own and are gathered before the return below, so they do not
  // depend on colours being open.
  if (tables.groups_open) {
    for (const ItemCollection& group : presentation.groups) tables.groups.Add(group, written);
  }
  const bool is_plain =
      presentation.styles.empty() && presentation.hidden.empty() && presentation.layers.empty();
  if (!tables.colours_open || is_plain || !HoldsPresentation(model)) return;
  PartStyler styler(model, written);
  styler.StyleAll(presentation.styles);
  for (const ItemId item : presentation.hidden) styler.Hide(item);
  for (const ItemCollection& layer : presentation.layers) tables.layers.Add(layer, written);
}

void Ajoute_ListOfSIBrep(SdaiAppInstance* styled_item) {
  if (!styled_item) return;
  ExportTables& tables = TablesOf(*styled_item->Model());
  tables.styled_bodies.push_back(styled_item);
  // emplace keeps the first entry, so GetSIBrep gives a body's first styled item even if another
  // follows. The entry stays when styled_bodies is written and emptied.
  tables.first_style_of_body.emplace(styled_item->GetAttr("ITEM").AsInstance(), styled_item);
}

void AjouteEdgeWireSI(SdaiAppInstance* styled_item) {
  if (styled_item) TablesOf(*styled_item->Model()).styled_curves.push_back(styled_item);
}

SdaiAppInstance* GetSIBrep(const SdaiAppInstance* item) {
  if (!item) return nullptr;
  const auto& styles = TablesOf(*item->Model()).first_style_of_body;
  const auto found = styles.find(item);
  return found == styles.end() ? nullptr : found->second;
}

void CreateMDGPROfListOfSIFace(SdaiModel& model, const SdaiAppInstance* context) {
  WriteStyledItems(model, TablesOf(model).styled_faces, context);
}

void CreateMDGPROfListOfSIBrep(SdaiModel& model, const SdaiAppInstance* context) {
  WriteStyledItems(model, TablesOf(model).styled_bodies, context);
}

void CreateMDGPROfListOfSIEdgeWire(SdaiModel& model, const SdaiAppInstance* context) {
  WriteStyledItems(model, TablesOf(model).styled_curves, context);
}

}  // namespace pelorin
