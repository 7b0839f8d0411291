/*
 * Links annotations to the geometry they refer to, and groups geometry by the saved views that
 * show it. AnnotationIndexes scans the model once and turns its relations round into maps;
 * InitMaps has to run before GetGeometricalLinks can follow them from an annotation through shape
 * aspects to instance ids. CreateFakeGeometricStructureElement works on the finished table
 * instead, and makes one element for each combination of views and visibility.
 */
#include <algorithm>
#include <map>

#include "host/step/presentation/style_reader.h"
#include "translator/pmi_tess_import/pmi/pmi_reader.h"

namespace pelorin {
namespace {

constexpr std::string_view kPresentationLink = "PMI representation to presentation link";

bool IsCompositeShapeAspect(const SdaiAppInstance* aspect) {
  return IsKindOf(aspect, "COMPOSITE_GROUP_SHAPE_ASPECT") ||
         IsKindOf(aspect, "COMPOSITE_SHAPE_ASPECT");
}

// Relations with an end missing are dropped, so the maps hold no null key or value.
void Insert(InstanceMultimap& map, const SdaiAppInstance* key, const SdaiAppInstance* value) {
  if (key && value) map[key].push_back(value);
}

}  // namespace

AnnotationIndexes::AnnotationIndexes(SdaiModel& model) {
  for (const SdaiAppInstance* association :
       model.GetEntityExtent("DRAUGHTING_MODEL_ITEM_ASSOCIATION")) {
    // These associations tie an annotation to its PMI representation, not to geometry, and would
    // bring in wrong shape aspects.
    if (association->GetAttr("NAME").AsString() == kPresentationLink) continue;
    Insert(AOToSAMap, association->GetAttr("IDENTIFIED_ITEM").AsInstance(),
           association->GetAttr("DEFINITION").AsInstance());
  }
  for (const SdaiAppInstance* usage : model.GetEntityExtent("GEOMETRIC_ITEM_SPECIFIC_USAGE")) {
    Insert(SAToGISUMap, usage->GetAttr("DEFINITION").AsInstance(), usage);
  }
  for (const SdaiAppInstance* relation : model.GetEntityExtent("SHAPE_ASPECT_RELATIONSHIP")) {
    Insert(SARelationshipMap, relation->GetAttr("RELATING_SHAPE_ASPECT").AsInstance(),
           relation->GetAttr("RELATED_SHAPE_ASPECT").AsInstance());
  }
  for (const SdaiAppInstance* link : model.GetEntityExtent("PROPERTY_DEFINITION_REPRESENTATION")) {
    const SdaiAppInstance* property = link->GetAttr("DEFINITION").AsInstance();
    // Other properties use the same relation, so only those of this name are indexed.
    if (Attr(property, "NAME").AsString() != "pmi validation property") continue;
    Insert(ElemToVPRepMap, property->GetAttr("DEFINITION").AsInstance(),
           link->GetAttr("USED_REPRESENTATION").AsInstance());
  }
  for (const SdaiAppInstance* relation : model.GetEntityExtent("DRAUGHTING_CALLOUT_RELATIONSHIP")) {
    const SdaiAppInstance* related = relation->GetAttr("RELATED_DRAUGHTING_CALLOUT").AsInstance();
    if (!IsKindOf(related, "DRAUGHTING_CALLOUT")) continue;
    Insert(datum_targets, relation->GetAttr("RELATING_DRAUGHTING_CALLOUT").AsInstance(), related);
  }
  for (const SdaiAppInstance* definition :
       model.GetEntityExtent("SHAPE_DEFINITION_REPRESENTATION")) {
    if (const SdaiAppInstance* shape = definition->GetAttr("USED_REPRESENTATION").AsInstance())
      product_shapes.insert(shape);
  }
  // An annotation listed in several planes is placed in the first.
  for (const SdaiAppInstance* plane : model.GetEntityExtent("ANNOTATION_PLANE")) {
    const SdaiAppInstance* item = plane->GetAttr("ITEM").AsInstance();
    if (!item || !plane->GetAttr("ELEMENTS").IsAggregate()) continue;
    for (const SdaiAppInstance* element : plane->GetAttr("ELEMENTS").Instances()) {
      // emplace does nothing for a key that is already there, which is what lets the first plane
      // win.
      plane_of_annotation.emplace(element, item);
    }
  }
}

void VRNStepSdaiQAN::InitMaps() { maps_ = &model_->Attached<AnnotationIndexes>(); }

void VRNStepSdaiQAN::AppendShapeAspectIds(const SdaiAppInstance* aspect,
                                          std::vector<int>& ids) const {
  const auto usages = maps_->SAToGISUMap.find(aspect);
  if (usages == maps_->SAToGISUMap.end()) return;
  for (const SdaiAppInstance* usage : usages->second) {
    const SdaiAppInstance* item = usage->GetAttr("IDENTIFIED_ITEM").AsInstance();
    if (!item) continue;
    // A set stands for its members: the ids of its elements are added, not its own.
    if (!item->IsKindOf("GEOMETRIC_SET")) {
      ids.push_back(static_cast<int>(item->GetInstanceId()));
      continue;
    }
    for (const SdaiAppInstance* element : item->GetAttr("ELEMENTS").Instances())
      ids.push_back(static_cast<int>(element->GetInstanceId()));
  }
}

// Walks the shape aspects depth first with a stack of its own. An annotation without aspects, or a
// call before InitMaps, gives an empty list; an id reached by two ways appears twice.
std::vector<int> VRNStepSdaiQAN::GetGeometricalLinks(const SdaiAppInstance* annotation) const {
  std::vector<int> ids;
  if (!model_ || !maps_) return ids;
  const auto aspects = maps_->AOToSAMap.find(annotation);
  if (aspects == maps_->AOToSAMap.end()) return ids;
  // A copy, since the walk empties the stack while the index has to stay whole.
  std::vector<const SdaiAppInstance*> stack = aspects->second;
  // Composites that relate to each other are expanded once each.
  std::unordered_set<const SdaiAppInstance*> expanded;
  while (!stack.empty()) {
    const SdaiAppInstance* aspect = stack.back();
    stack.pop_back();
    if (!IsCompositeShapeAspect(aspect)) {
      // Only plain aspects add ids; a composite just passes the walk on to the aspects it relates
      // to.
      AppendShapeAspectIds(aspect, ids);
    } else if (expanded.insert(aspect).second) {
      if (const auto related = maps_->SARelationshipMap.find(aspect);
          related != maps_->SARelationshipMap.end())
        stack.insert(stack.end(), related->second.begin(), related->second.end());
    }
  }
  return ids;
}

// Adds to `elements` without clearing it. It fails when the table is empty or when no saved view
// links anything.
HRESULT VRNStepSdaiQAN::CreateFakeGeometricStructureElement(GeometryElements& elements) const {
  if (TableAnno.empty()) return E_FAIL;
  const int first_view = nb_annotations_ + nb_annotation_planes_ + 1;
  // Bit 0 is the visibility; bit n is the n-th saved view.
  std::map<int, std::vector<bool>> views_of_id;
  // With 5 annotations, 2 planes and 3 views, first_view is 8 and NbRecords() is 11, which gives 4
  // bits; the view at rank 9 sets bit 2.
  const size_t bits = NbRecords() - first_view + 1;
  for (int rank = first_view; rank < NbRecords(); ++rank) {
    const VRNStpQAN& view = TableAnno[rank];
    for (const int id : view.LinkedEntities) {
      auto [entry, is_new] = views_of_id.try_emplace(id, bits, false);
      // Visibility is read only when an id is first met. The update below changes it, so reading
      // it again for a later view would lose the hidden state that bit 0 records.
      if (is_new) {
        bool visible =
            ViewSolidIds.contains(id) || VRNStepImpVisibilityMngr::IsVisible(*model_, id);
        if (!visible) VRNStepImpVisibilityMngr::UpdateVisibility(*model_, id, true);
        entry->second[0] = visible;
      }
      entry->second[rank - first_view + 1] = true;
    }
  }
  std::map<std::vector<bool>, VRNBaseUnknown_var> made;
  bool met = false;
  for (const auto& [id, views] : views_of_id) {
    // Set before solids are skipped, so views that link only solids still succeed, with no element
    // added.
    met = true;
    if (ViewSolidIds.contains(id)) continue;
    // Ids with equal bits share one element. The map runs in id order, so elements are numbered
    // from 0 by the lowest id in each group.
    auto [element, is_new] = made.try_emplace(views);
    if (is_new) {
      VRNUnicodeString name;
      for (size_t bit = 1; bit < views.size(); ++bit) {
        // The reverse of the step that set the bit: with first_view 8, bit 2 leads back to rank 9.
        if (views[bit]) name += Concat(TableAnno[first_view + bit - 1].Name, "+");
      }
      element->second = New<VRNStepImpGeometricStructureElement>(made.size() - 1, name, views[0]);
    }
    elements[id] = element->second;
  }
  return met ? S_OK : E_FAIL;
}

}  // namespace pelorin
