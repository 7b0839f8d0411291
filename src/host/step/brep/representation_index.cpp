/*
 * Sorts the shape representations of a model into those of products, those related to one another
 * and those placed into another by a transformation. The order of the steps counts: relations stop
 * at product shapes, so these are collected first, and placing links are settled last, because
 * their direction depends on what the finished relations reach. Afterwards the queries only read
 * the tables. The tables hold plain pointers to instances, so they serve only while the model
 * lives.
 */
#include "host/step/brep/representation_index.h"

namespace pelorin::brep {

RepresentationIndex::RepresentationIndex(const SdaiModel& model) {
  IndexProducts(model);
  IndexRelationships(model);
}

void RepresentationIndex::IndexProducts(const SdaiModel& model) {
  for (const SdaiAppInstance* link : model.GetEntityExtent("SHAPE_DEFINITION_REPRESENTATION")) {
    const SdaiAppInstance* shape =
        link->GetAttr("USED_REPRESENTATION").AsInstanceOf("REPRESENTATION");
    const SdaiAppInstance* product =
        link->GetAttr("DEFINITION").GetAttr("DEFINITION").AsInstanceOf("PRODUCT_DEFINITION");
    if (shape && product && is_of_product_.insert(shape).second) {
      of_products_.push_back(shape);
    }
  }
}

void RepresentationIndex::IndexRelationships(const SdaiModel& model) {
  std::unordered_set<const SdaiAppInstance*> of_occurrences;
  for (const SdaiAppInstance* use :
       model.GetEntityExtent("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION")) {
    of_occurrences.insert(use->GetAttr("REPRESENTATION_RELATION").AsInstance());
  }
  Instances placing;
  // Stores one direction at a time. With a product shape P and a plain representation G, P leads
  // to G but G does not lead to P, so a walk that starts at one product does not pass through G
  // into another.
  const auto relate = [this](const SdaiAppInstance* from, const SdaiAppInstance* to) {
    if (!is_of_product_.contains(to) && !to->IsKindOf("DRAUGHTING_MODEL"))
      related_[from].push_back(to);
  };
  for (const SdaiAppInstance* link : model.GetEntityExtent("REPRESENTATION_RELATIONSHIP")) {
    const SdaiAppInstance* first = link->GetAttr("REP_1").AsInstanceOf("REPRESENTATION");
    const SdaiAppInstance* second = link->GetAttr("REP_2").AsInstanceOf("REPRESENTATION");
    const bool of_shapes = link->IsKindOf("SHAPE_REPRESENTATION_RELATIONSHIP") ||
                           link->IsKindOf("CONSTRUCTIVE_GEOMETRY_REPRESENTATION_RELATIONSHIP");
    if (!first || !second || !of_shapes || of_occurrences.contains(link)) continue;
    if (link->TestAttr("TRANSFORMATION_OPERATOR")) {
      placing.push_back(link);
    } else {
      relate(first, second);
      relate(second, first);
    }
  }
  if (!placing.empty()) IndexPlaced(placing);
}

// The first representation goes into the second, unless it belongs to a product's shape.
void RepresentationIndex::IndexPlaced(const Instances& relationships) {
  const Instances shapes = WithRelated(of_products_);
  const std::unordered_set<const SdaiAppInstance*> taken(shapes.begin(), shapes.end());
  for (const SdaiAppInstance* relationship : relationships) {
    const SdaiPrimitiveH transformation = relationship->GetAttr("TRANSFORMATION_OPERATOR");
    Placed placed{relationship->GetAttr("REP_1").AsInstance(),
                  transformation.GetAttr("TRANSFORM_ITEM_1").AsInstance(),
                  transformation.GetAttr("TRANSFORM_ITEM_2").AsInstance()};
    const SdaiAppInstance* container = relationship->GetAttr("REP_2").AsInstance();
    // With REP_1 taken and REP_2 free, REP_2 is the one placed. The two transform items swap as
    // well, so that `origin` still lies in the placed representation.
    if (taken.contains(placed.representation)) {
      std::swap(placed.representation, container);
      std::swap(placed.origin, placed.target);
    }
    // If it is still taken after the swap, both ends belong to product shapes, and the link is
    // dropped.
    if (!taken.contains(placed.representation)) placed_[container].push_back(placed);
  }
}

Instances RepresentationIndex::WithRelated(
    std::span<const SdaiAppInstance* const> representations) const {
  Instances all;
  std::unordered_set<const SdaiAppInstance*> seen;
  const auto add = [&](std::span<const SdaiAppInstance* const> more) {
    for (const SdaiAppInstance* representation : more) {
      if (representation && seen.insert(representation).second) all.push_back(representation);
    }
  };
  add(representations);
  // Goes by index because `add` appends to `all` during the walk, which can move its storage.
  // Relations that lead back are stopped by `seen`.
  for (size_t next = 0; next < all.size(); ++next) {
    if (const auto found = related_.find(all[next]); found != related_.end()) add(found->second);
  }
  return all;
}

std::span<const RepresentationIndex::Placed> RepresentationIndex::PlacedIn(
    const SdaiAppInstance* representation) const {
  const auto found = placed_.find(representation);
  return found == placed_.end() ? std::span<const Placed>() : found->second;
}

}  // namespace pelorin::brep
