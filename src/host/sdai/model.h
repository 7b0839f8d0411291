// A model: the instances of one exchange file, under one schema.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "host/sdai/instance.h"

namespace pelorin {

class SdaiSchema;
class SdaiStore;

class SdaiModel {
 public:
  // Throws VRNError when no dictionary has that name.
  SdaiModel(std::string_view name, SdaiString schema_name);
  SdaiModel(const SdaiModel&) = delete;
  SdaiModel& operator=(const SdaiModel&) = delete;
  ~SdaiModel();

  const VRNUnicodeString& Name() const { return name_; }
  const SdaiSchema* Underlying_schema() const { return schema_.get(); }
  std::string_view SchemaName() const;

  // Null when the schema lacks the entity. "A+B" is the complex type of those entities and their
  // supertypes, in any order, whether or not the dictionary lists the combination.
  SdaiEntity* GetEntityDefinition(SdaiString entity);
  // The instances of that entity and its subtypes, complex ones included, in file order. Empty
  // when the schema lacks it. The time is that of the result's size.
  std::vector<SdaiAppInstance*> GetEntityExtent(SdaiString entity) const;

  // In file order, which for new instances is that of their creation.
  std::span<SdaiAppInstance* const> Instances() const { return instances_; }
  size_t InstanceCount() const { return instances_.size(); }
  // The bytes that its instances and values take.
  size_t MemoryUsed() const;

  // The model's one object of that class, made from the model on first use and destroyed with it:
  // the home of an index that serves many readers.
  template <class Companion>
  Companion& Attached() {
    std::shared_ptr<void>& companion = companions_[typeid(Companion)];
    if (!companion) companion = std::make_shared<Companion>(*this);
    return *static_cast<Companion*>(companion.get());
  }

  // For the runtime itself.
  SdaiStore& Store();
  // As GetEntityDefinition, but entities that the schema lacks become undeclared parts.
  SdaiEntity& EntityOfFile(SdaiString entity);
  void Reserve(size_t instance_count) { instances_.reserve(instance_count); }
  SdaiAppInstance* AddInstance(SdaiEntity& entity, std::int64_t id);
  std::int64_t NextInstanceId() const { return highest_id_ + 1; }

 private:
  struct Tables;

  VRNUnicodeString name_;
  std::shared_ptr<const SdaiSchema> schema_;
  std::unique_ptr<Tables> tables_;
  std::vector<SdaiAppInstance*> instances_;
  std::int64_t highest_id_ = 0;
  std::unordered_map<std::type_index, std::shared_ptr<void>> companions_;
};

}  // namespace pelorin
