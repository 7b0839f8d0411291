// How the shape representations of a model hang together.
#pragma once

#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/sdai/model.h"

namespace pelorin::brep {

using Instances = std::vector<const SdaiAppInstance*>;

// Made once for a model, so that finding a part's geometry costs no more than the part.
class RepresentationIndex {
 public:
  // A representation that a relationship puts into another, outside the product structure.
  struct Placed {
    const SdaiAppInstance* representation;
    const SdaiAppInstance* origin;  // in it
    const SdaiAppInstance* target;  // in the other
  };

  explicit RepresentationIndex(const SdaiModel& model);

  // Those that are the shape of a product definition, in file order.
  const Instances& OfProducts() const { return of_products_; }
  // The given ones and all that are related to them, each once. It stops short of the shapes of
  // other products.
  Instances WithRelated(std::span<const SdaiAppInstance* const> representations) const;
  std::span<const Placed> PlacedIn(const SdaiAppInstance* representation) const;

 private:
  void IndexProducts(const SdaiModel& model);
  void IndexRelationships(const SdaiModel& model);
  void IndexPlaced(const Instances& relationships);

  Instances of_products_;
  std::unordered_set<const SdaiAppInstance*> is_of_product_;
  std::unordered_map<const SdaiAppInstance*, Instances> related_;
  std::unordered_map<const SdaiAppInstance*, std::vector<Placed>> placed_;
};

}  // namespace pelorin::brep
