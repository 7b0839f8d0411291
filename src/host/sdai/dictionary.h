// A restored schema dictionary: what an EXPRESS schema declares. Constant once restored.
#pragma once

#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/sdai/name.h"

namespace pelorin {

struct SdaiType {
  enum class Kind {
    kInteger,
    kReal,
    kString,
    kBoolean,
    kLogical,
    kBinary,
    kEntity,
    kDefined,
    kEnumeration,
    kSelect,
    kAggregate,
  };

  Kind kind;
  std::string_view name;                 // of a defined type or an entity
  const SdaiType* base = nullptr;        // what a defined type stands for; an aggregate's members
  std::vector<std::string_view> items;   // of an enumeration; an item's position is its value
  std::vector<const SdaiType*> choices;  // of a select

  // The type behind any number of defined types.
  const SdaiType& Underlying() const;
};

// An explicit attribute.
struct SdaiAttr {
  std::string_view name;
  const SdaiType* type = nullptr;
  bool optional = false;

  bool RequiresText() const {
    return !optional && type->Underlying().kind == SdaiType::Kind::kString;
  }
};

// A simple entity, with what it declares itself.
struct SdaiEntityDeclaration {
  std::string_view name;
  std::vector<const SdaiEntityDeclaration*> supertypes;
  std::vector<SdaiAttr> attributes;
  std::vector<std::string_view> derived_attributes;

  // Its supertypes and then itself, each once, in the order in which a file lists attributes.
  std::vector<const SdaiEntityDeclaration*> Lineage() const;
};

class SdaiSchema {
 public:
  explicit SdaiSchema(std::string_view name) : name_(name) {}
  SdaiSchema(const SdaiSchema&) = delete;
  SdaiSchema& operator=(const SdaiSchema&) = delete;

  std::string_view Name() const { return name_; }
  // The defined type, or the simple entity, of that name; null when the schema lacks it.
  const SdaiType* Type(SdaiString name) const;
  const SdaiEntityDeclaration* Entity(SdaiString name) const;
  const std::deque<SdaiEntityDeclaration>& Entities() const { return entities_; }

  // For the restore service.
  const SdaiType& AddType(SdaiType type);
  SdaiEntityDeclaration& AddEntity(std::string_view name);
  SdaiEntityDeclaration* EntityToAmend(SdaiString name);

 private:
  std::string_view name_;
  std::deque<SdaiType> types_;
  std::deque<SdaiEntityDeclaration> entities_;
  std::unordered_map<SdaiString, const SdaiType*, SdaiString::Hasher> types_by_name_;
  std::unordered_map<SdaiString, SdaiEntityDeclaration*, SdaiString::Hasher> entities_by_name_;
};

}  // namespace pelorin
