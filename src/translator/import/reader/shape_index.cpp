#include "translator/import/reader/shape_index.h"

#include <algorithm>

#include "host/base/trace.h"

namespace pelorin {
namespace {

// Null, or an empty list, for a key that the map lacks.
template <class Map>
const typename Map::mapped_type& Find(const Map& map, const SdaiAppInstance* key) {
  static const typename Map::mapped_type kNothing{};
  const auto found = map.find(key);
  return found == map.end() ? kNothing : found->second;
}

// Without the instances of subtypes, and the complex ones.
VRNListPtrSdaiAppInstance InstancesOfExactly(const SdaiModel& model, SdaiString entity) {
  VRNListPtrSdaiAppInstance instances = model.GetEntityExtent(entity);
  std::erase_if(instances, [&](const auto* each) { return TypeNameOf(each) != entity.View(); });
  return instances;
}

const SdaiAppInstance* ContextOf(const SdaiAppInstance* representation) {
  return Attr(representation, "CONTEXT_OF_ITEMS").AsInstance();
}

}  // namespace

ShapeIndex::ShapeIndex(const SdaiModel& model) {
  for (const auto* shape : model.GetEntityExtent("SHAPE_DEFINITION_REPRESENTATION")) {
    AddShape(*shape);
  }
  for (const auto* tie : InstancesOfExactly(model, "SHAPE_REPRESENTATION_RELATIONSHIP")) {
    AddRelationship(*tie);
  }
  for (const auto* tie :
       model.GetEntityExtent("CONSTRUCTIVE_GEOMETRY_REPRESENTATION_RELATIONSHIP")) {
    AddRelationship(*tie);
  }
  for (const auto* property : InstancesOfExactly(model, "PROPERTY_DEFINITION_REPRESENTATION")) {
    const SdaiAppInstance* used = property->GetAttr("USED_REPRESENTATION").AsInstance();
    SdaiAppInstance* document = property->GetAttr("DEFINITION").GetAttr("DEFINITION").AsInstance();
    if (used && document) documents_.emplace(used, document);
  }
  for (auto* assignment : model.GetEntityExtent("APPLIED_EXTERNAL_IDENTIFICATION_ASSIGNMENT")) {
    AddIdentification(*assignment);
  }
  for (const auto* draughting : model.GetEntityExtent("DRAUGHTING_MODEL")) {
    if (const auto* context = ContextOf(draughting)) draughting_contexts_.insert(context);
  }
}

void ShapeIndex::AddShape(const SdaiAppInstance& shape_definition) {
  SdaiAppInstance* property = shape_definition.GetAttr("DEFINITION").AsInstance();
  SdaiAppInstance* used = shape_definition.GetAttr("USED_REPRESENTATION").AsInstance();
  if (!property || !used) return;
  VRNListPtrSdaiAppInstance& same_shape = same_shape_[property];
  places_.try_emplace(used, ShapePlace{property, same_shape.size()});
  same_shape.push_back(used);

  SdaiAppInstance* owner = property->GetAttr("DEFINITION").AsInstanceOf("PRODUCT_DEFINITION");
  if (!owner) return;
  first_shapes_.emplace(owner, used);
  owners_.emplace(used, owner);
  owned_.emplace(used, owner);
}

void ShapeIndex::AddRelationship(const SdaiAppInstance& relationship) {
  SdaiAppInstance* first = relationship.GetAttr("REP_1").AsInstance();
  SdaiAppInstance* second = relationship.GetAttr("REP_2").AsInstance();
  if (!first || !second || first == second) return;
  related_[first].push_back(second);
  related_[second].push_back(first);
}

void ShapeIndex::AddIdentification(SdaiAppInstance& assignment) {
  const bool has_id = !assignment.GetAttr("ASSIGNED_ID").Text().empty();
  SdaiAppInstance* source = assignment.GetAttr("SOURCE").AsInstance();
  const bool source_has_id = !Attr(source, "SOURCE_ID").Text().empty();
  for (SdaiAppInstance* document : assignment.GetAttr("ITEMS").Instances()) {
    if (has_id) {
      sources_[document] = &assignment;
    } else if (source) {
      sources_[document] = source_has_id ? source : document;
    }
  }
}

SdaiAppInstance* ShapeIndex::ShapeOf(Instance definition) const {
  return Find(first_shapes_, definition);
}

bool ShapeIndex::IsShapeOf(Instance representation, Instance definition) const {
  return owned_.contains({representation, definition});
}

SdaiAppInstance* ShapeIndex::OwnerOf(Instance representation) const {
  return Find(owners_, representation);
}

ShapeIndex::Representations ShapeIndex::ChercheShapeRepParSRR(Instance representation) const {
  return Find(related_, representation);
}

VRNListPtrSdaiAppInstance ShapeIndex::ChercheShapeRepParPDSCommun(Instance representation) const {
  const auto place = places_.find(representation);
  if (place == places_.end()) return {};
  const VRNListPtrSdaiAppInstance& all = same_shape_.at(place->second.property);
  const auto own = all.begin() + static_cast<std::ptrdiff_t>(place->second.position);
  VRNListPtrSdaiAppInstance others(own + 1, all.end());
  others.insert(others.end(), all.begin(), own);
  return others;
}

bool ShapeIndex::IsShapeRepLinkedToPMI(Instance representation) const {
  return draughting_contexts_.contains(ContextOf(representation));
}

SdaiAppInstance* ShapeIndex::DocumentOf(Instance representation) const {
  return Find(documents_, representation);
}

SdaiAppInstance* ShapeIndex::ChercheExternalSourceByDocumentFile(Instance document) const {
  return Find(sources_, document);
}

SdaiAppInstance* ChercheShapeRepParPDWAD(const SdaiAppInstance* definition) {
  SdaiAppInstance* document = Attr(definition, "DOCUMENTATION_IDS").Instances().First();
  if (document) Trace(5, " Boucle sur les documents, numero 1\n");
  return document;
}

bool IsABody(const SdaiAppInstance& item) {
  // With their subtypes: curve sets, solids with voids and faceted solids.
  static constexpr SdaiString kBodies[] = {
      "GEOMETRIC_SET",
      "MANIFOLD_SOLID_BREP",
      "SHELL_BASED_SURFACE_MODEL",
      "SHELL_BASED_WIREFRAME_MODEL",
      "EDGE_BASED_WIREFRAME_MODEL",
  };
  return std::ranges::any_of(kBodies, [&](SdaiString body) { return item.IsKindOf(body); });
}

bool ContainsGeometry(const SdaiModel& model) {
  for (const SdaiAppInstance* representation : model.GetEntityExtent("SHAPE_REPRESENTATION")) {
    for (const SdaiAppInstance* item : representation->GetAttr("ITEMS").Instances()) {
      if (IsABody(*item) || item->IsKindOf("TESSELLATED_ITEM")) return true;
    }
  }
  return false;
}

SdaiAppInstance* MappedRepresentationOf(const SdaiAppInstance& item) {
  return item.GetAttr("MAPPING_SOURCE")
      .GetAttr("MAPPED_REPRESENTATION")
      .AsInstanceOf("REPRESENTATION");
}

}  // namespace pelorin
