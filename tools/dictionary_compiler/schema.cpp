#include "dictionary_compiler/schema.h"

#include <algorithm>

namespace pelorin::express {
namespace {

auto& Declaration(auto& declarations, const std::string& name, const std::string& kind) {
  const auto found = declarations.find(name);
  if (found == declarations.end()) throw CompileError(kind + " " + name + " is not declared");
  return found->second;
}

char RankOfUnderscore(Collation collation) {
  if (collation == Collation::kUnderscoreFirst) return '0' - 1;
  return collation == Collation::kUnderscoreAfterDigits ? '9' + 1 : 'Z' + 1;
}

}  // namespace

bool Schema::Declares(const std::string& name) const {
  return types.contains(name) || entities.contains(name);
}

Type& Schema::TypeNamed(const std::string& name) { return Declaration(types, name, "type"); }

Entity& Schema::EntityNamed(const std::string& name) {
  return Declaration(entities, name, "entity");
}

const Entity& Schema::EntityNamed(const std::string& name) const {
  return Declaration(entities, name, "entity");
}

Attribute& Schema::AttributeAt(const AttributePath& path) {
  for (Attribute& attribute : EntityNamed(path.entity).attributes) {
    if (attribute.name == path.attribute) return attribute;
  }
  throw CompileError(path.entity + " declares no attribute " + path.attribute);
}

std::set<std::string> Schema::AncestorsOf(const std::string& entity) const {
  std::set<std::string> ancestors;
  for (Names pending = {entity}; !pending.empty();) {
    const Entity& next = EntityNamed(pending.back());
    pending.pop_back();
    for (const std::string& supertype : next.supertypes) {
      if (supertype == entity) throw CompileError(entity + " is its own supertype");
      if (ancestors.insert(supertype).second) pending.push_back(supertype);
    }
  }
  return ancestors;
}

bool Precedes(Collation collation, const std::string& a, const std::string& b) {
  const char underscore = RankOfUnderscore(collation);
  const auto rank = [underscore](char c) { return c == '_' ? underscore : c; };
  return std::ranges::lexicographical_compare(a, b, {}, rank, rank);
}

Names Sorted(Collation collation, Names names) {
  std::ranges::sort(names, [&](const auto& a, const auto& b) { return Precedes(collation, a, b); });
  return names;
}

}  // namespace pelorin::express
