// An entity type as one model uses it: simple or complex, with the layout of its instances.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/sdai/name.h"

namespace pelorin {

class SdaiAppInstance;
class SdaiModel;
class SdaiSchema;
struct SdaiAttr;
struct SdaiEntityDeclaration;

// One of the simple entities that an instance consists of, with its run of attribute positions.
// An entity that the dictionary lacks has no declaration, and one position for all its values.
struct SdaiEntityPart {
  std::string name;
  const SdaiEntityDeclaration* declaration = nullptr;
  size_t first = 0;
  size_t count = 0;
};

struct SdaiEntityShape {
  std::string name;
  std::vector<SdaiEntityPart> parts;  // in the order in which a file lists them
  bool complex = false;
};

// The type that the entities "A+B" make with their supertypes. It is simple when one of them is a
// subtype of all the others.
SdaiEntityShape ShapeOfEntity(const SdaiSchema& schema, std::string_view names);

// Belongs to the model that gave it, and goes with it.
class SdaiEntity {
 public:
  using Part = SdaiEntityPart;

  SdaiEntity(SdaiModel& model, SdaiEntityShape shape);

  // That of a complex type joins the names of all its parts with "+", "_" sorting before letters.
  std::string_view Name() const { return name_; }
  SdaiModel* Model() const { return model_; }
  bool IsComplex() const { return complex_; }
  // Whether the dictionary has all of its parts.
  bool IsDeclared() const { return declared_; }
  bool IsKindOf(SdaiString entity) const { return kinds_.Find(entity) != SdaiNameIndex::kAbsent; }
  std::span<const Part> Parts() const { return parts_; }
  // It must be one of them.
  const Part& PartNamed(std::string_view name) const;

  // The explicit attributes by position; null at the position of an undeclared part.
  std::span<const SdaiAttr* const> Attributes() const { return attributes_; }
  // "NAME" is the first attribute so named; "REPRESENTATION_ITEM.NAME" is that part's own.
  int PositionOf(SdaiString attribute) const { return positions_.Find(attribute); }
  bool HasNamesakes() const { return has_namesakes_; }
  // Null when the entity has no such explicit attribute.
  const SdaiAttr* AttrDefinition(SdaiString attribute) const;

  // A new instance in this entity's model, with every attribute unset.
  SdaiAppInstance* CreateEntityInstance();

 private:
  friend class SdaiModel;

  void IndexAttributes();

  SdaiNameIndex positions_;
  SdaiNameIndex kinds_;
  SdaiModel* model_;
  std::string name_;
  std::vector<Part> parts_;
  std::vector<const SdaiAttr*> attributes_;
  std::vector<std::uint32_t> instance_indices_;  // of exactly this type
  bool complex_;
  bool declared_;
  bool has_namesakes_ = false;
};

}  // namespace pelorin
