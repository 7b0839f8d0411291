/*
 * Stores a schema's types and entities and answers lookups by name. The deques own the objects
 * while the maps hold pointers into them, so types can refer to each other by address as the
 * schema grows. Lineage walks those links to put supertypes before subtypes.
 */
#include "host/sdai/dictionary.h"

#include <algorithm>

namespace pelorin {
namespace {

void AppendLineage(const SdaiEntityDeclaration* entity,
                   std::vector<const SdaiEntityDeclaration*>& lineage) {
  // An entity reached by two paths keeps its first place: if D has supertypes B and C, both under
  // A, the result is A, B, C, D.
  if (std::ranges::find(lineage, entity) != lineage.end()) return;
  for (const SdaiEntityDeclaration* supertype : entity->supertypes)
    AppendLineage(supertype, lineage);
  lineage.push_back(entity);
}

template <class Map>
typename Map::mapped_type FindOrNull(const Map& map, SdaiString name) {
  const auto found = map.find(name);
  return found == map.end() ? nullptr : found->second;
}

}  // namespace

const SdaiType& SdaiType::Underlying() const {
  const SdaiType* type = this;
  while (type->kind == Kind::kDefined) type = type->base;
  return *type;
}

std::vector<const SdaiEntityDeclaration*> SdaiEntityDeclaration::Lineage() const {
  std::vector<const SdaiEntityDeclaration*> lineage;
  AppendLineage(this, lineage);
  return lineage;
}

const SdaiType* SdaiSchema::Type(SdaiString name) const { return FindOrNull(types_by_name_, name); }

const SdaiEntityDeclaration* SdaiSchema::Entity(SdaiString name) const {
  return FindOrNull(entities_by_name_, name);
}

SdaiEntityDeclaration* SdaiSchema::EntityToAmend(SdaiString name) {
  return FindOrNull(entities_by_name_, name);
}

const SdaiType& SdaiSchema::AddType(SdaiType type) {
  const SdaiType& added = types_.emplace_back(std::move(type));
  // Only defined types can be looked up; emplace keeps the first of two with the same name.
  if (added.kind == SdaiType::Kind::kDefined) types_by_name_.emplace(added.name, &added);
  return added;
}

SdaiEntityDeclaration& SdaiSchema::AddEntity(std::string_view name) {
  SdaiEntityDeclaration& added = entities_.emplace_back(SdaiEntityDeclaration{.name = name});
  entities_by_name_.emplace(name, &added);
  return added;
}

}  // namespace pelorin
