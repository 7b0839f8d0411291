// What ties the shape representations of a model to products, to each other and to other files.
#pragma once

#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "host/sdai/model.h"
#include "translator/import/reader/records.h"

namespace pelorin {

// Built in one pass. Every question takes null, and answers in the order of the file.
class ShapeIndex {
 public:
  using Instance = const SdaiAppInstance*;
  using Representations = std::span<SdaiAppInstance* const>;

  explicit ShapeIndex(const SdaiModel& model);

  // The first representation of a product definition's shape; null when it has none.
  SdaiAppInstance* ShapeOf(Instance definition) const;
  bool IsShapeOf(Instance representation, Instance definition) const;
  // The first product definition whose shape it is; null when it is none's.
  SdaiAppInstance* OwnerOf(Instance representation) const;

  // Those that a relationship without a transformation ties to it.
  Representations ChercheShapeRepParSRR(Instance representation) const;
  // The others of its first product-definition shape, in the order of a walk of the shape's
  // definitions that starts after its own and wraps round to those before it.
  VRNListPtrSdaiAppInstance ChercheShapeRepParPDSCommun(Instance representation) const;
  // Whether a draughting model shares its context.
  bool IsShapeRepLinkedToPMI(Instance representation) const;

  // The document that the representation stands for; null when there is none.
  SdaiAppInstance* DocumentOf(Instance representation) const;
  // The instance that names the document's file; null when it has no external identification.
  SdaiAppInstance* ChercheExternalSourceByDocumentFile(Instance document) const;

 private:
  using InstanceMap = std::unordered_map<Instance, SdaiAppInstance*>;
  using ListMap = std::unordered_map<Instance, VRNListPtrSdaiAppInstance>;
  struct ShapePlace {
    Instance property;
    size_t position;  // among the property's representations
  };

  void AddShape(const SdaiAppInstance& shape_definition);
  void AddRelationship(const SdaiAppInstance& relationship);
  void AddIdentification(SdaiAppInstance& assignment);

  InstanceMap first_shapes_;  // by product definition
  InstanceMap owners_;        // by representation
  std::set<std::pair<Instance, Instance>> owned_;
  std::unordered_map<Instance, ShapePlace> places_;  // by representation: its first definition
  ListMap same_shape_;                               // by property
  ListMap related_;
  InstanceMap documents_;
  InstanceMap sources_;
  std::unordered_set<Instance> draughting_contexts_;
};

// The first document of a product definition with associated documents; else null.
SdaiAppInstance* ChercheShapeRepParPDWAD(const SdaiAppInstance* definition);

// Whether the item is a solid, a surface model, a wireframe or a set of geometry.
bool IsABody(const SdaiAppInstance& item);
// Whether some shape representation holds a body or a mesh.
bool ContainsGeometry(const SdaiModel& model);
// Null unless the item is a mapped item that says what it maps.
SdaiAppInstance* MappedRepresentationOf(const SdaiAppInstance& item);

}  // namespace pelorin
