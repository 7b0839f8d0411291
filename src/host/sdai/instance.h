// The instances of a model. Attributes go by the names that the dictionary stores (PROD_CTX,
// NAME_CO); where two parts of an instance share one, "ENTITY.ATTRIBUTE" tells them apart.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/sdai/entity.h"
#include "host/sdai/primitive.h"
#include "host/sdai/value.h"

namespace pelorin {

// Lives, and keeps its address, as long as its model. An instance of an entity that the dictionary
// lacks has its type name and its number, but is of no kind and has no attributes.
class SdaiAppInstance {
 public:
  SdaiAppInstance(const SdaiAppInstance&) = delete;
  SdaiAppInstance& operator=(const SdaiAppInstance&) = delete;

  // Unset when the entity has no such explicit attribute; derived ones are not computed.
  SdaiPrimitiveH GetAttr(SdaiString attribute) const {
    const int position = entity_->PositionOf(attribute);
    return position == SdaiNameIndex::kAbsent ? SdaiPrimitiveH() : Values().data()[position];
  }
  bool TestAttr(SdaiString attribute) const { return GetAttr(attribute).IsSet(); }
  // True for its supertypes, and for each part of a complex instance.
  bool IsKindOf(SdaiString entity) const { return entity_->IsKindOf(entity); }
  std::string_view GetInstanceTypeName() const { return entity_->Name(); }

  // The n of "#n" in the file.
  std::int64_t GetInstanceId() const { return id_; }
  // "#n".
  VRNUnicodeString GetInstanceLabel() const;
  // Its place in the model, from 0 to InstanceCount() - 1: the key for a table held in a vector.
  std::uint32_t Index() const { return index_; }
  SdaiModel* Model() const { return entity_->Model(); }
  const SdaiEntity& Entity() const { return *entity_; }

  // Both are false, and raise an error event, when the entity has no such explicit attribute. A
  // value that the attribute's type cannot hold is a VRNError. A text put under a name that
  // several parts share also goes to those of them that require one and have none yet.
  bool PutAttr(SdaiString attribute, const SdaiValue& value);
  // Appends to an aggregate attribute, set or not, in amortised constant time. Ignores null.
  bool AddMember(SdaiString attribute, const SdaiValue& member);

  // The values by position. They follow the instance in memory.
  std::span<const SdaiPrimitiveH> Values() const {
    return {reinterpret_cast<const SdaiPrimitiveH*>(this + 1), value_count_};
  }
  std::span<SdaiPrimitiveH> Values() {
    return {reinterpret_cast<SdaiPrimitiveH*>(this + 1), value_count_};
  }

 private:
  friend class SdaiModel;
  SdaiAppInstance(const SdaiEntity& entity, std::int64_t id, std::uint32_t index)
      : entity_(&entity),
        id_(id),
        index_(index),
        value_count_(static_cast<std::uint32_t>(entity.Attributes().size())) {}

  const SdaiEntity* entity_;
  std::int64_t id_;
  std::uint32_t index_;
  std::uint32_t value_count_;
};

// The same questions for an instance that may be null.
inline SdaiPrimitiveH Attr(const SdaiAppInstance* instance, SdaiString attribute) {
  return instance ? instance->GetAttr(attribute) : SdaiPrimitiveH();
}
inline bool IsKindOf(const SdaiAppInstance* instance, SdaiString entity) {
  return instance && instance->IsKindOf(entity);
}
inline std::string_view TypeNameOf(const SdaiAppInstance* instance) {
  return instance ? instance->GetInstanceTypeName() : std::string_view();
}

}  // namespace pelorin
