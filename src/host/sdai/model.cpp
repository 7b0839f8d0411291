/*
 * Holds the instances of one model and the entity types they use. EntityOfFile makes one
 * SdaiEntity for each distinct type on first request; AddInstance lays an instance out in the
 * store and records its index in its type. GetEntityExtent merges the indices of the matching
 * types back into file order.
 */
#include "host/sdai/model.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_map>

#include "host/base/errors.h"
#include "host/sdai/dictionary.h"
#include "host/sdai/dictionary_repository.h"
#include "host/sdai/store.h"

namespace pelorin {

struct SdaiModel::Tables {
  SdaiStore store;
  // A deque leaves its elements in place as it grows at the end; instances, and the map below,
  // hold pointers to these entities.
  std::deque<SdaiEntity> entities;
  // Every spelling that has been asked for, so that each is worked out once.
  std::deque<std::string> spellings;
  std::unordered_map<SdaiString, SdaiEntity*, SdaiString::Hasher> entities_by_name;
};

SdaiModel::SdaiModel(std::string_view name, SdaiString schema_name)
    : name_(name),
      schema_(SdaiDictionaryRepo::TheOne()->Find(schema_name)),
      tables_(std::make_unique<Tables>()) {
  if (!schema_)
    throw VRNError(Concat("There is no dictionary of schema ", schema_name.View(), '.'));
}

// Defined here because Tables is incomplete in the header, and unique_ptr needs the full type to
// delete it.
SdaiModel::~SdaiModel() = default;

std::string_view SdaiModel::SchemaName() const { return schema_->Name(); }

SdaiStore& SdaiModel::Store() { return tables_->store; }

SdaiEntity* SdaiModel::GetEntityDefinition(SdaiString entity) {
  SdaiEntity& definition = EntityOfFile(entity);
  return definition.IsDeclared() ? &definition : nullptr;
}

SdaiEntity& SdaiModel::EntityOfFile(SdaiString entity) {
  auto& by_name = tables_->entities_by_name;
  if (const auto found = by_name.find(entity); found != by_name.end()) return *found->second;

  SdaiEntityShape shape = ShapeOfEntity(*schema_, entity.View());
  // Another spelling may already have made this type: after "A+B", a request for "B+A" gets the
  // same shape name and reuses that entity. Its spelling then joins the map, so the next such
  // request ends at the first lookup.
  const auto same = by_name.find(shape.name);
  SdaiEntity& definition = same != by_name.end()
                               ? *same->second
                               : tables_->entities.emplace_back(*this, std::move(shape));
  by_name.emplace(definition.Name(), &definition);
  if (entity.View() != definition.Name())
    by_name.emplace(tables_->spellings.emplace_back(entity.View()), &definition);
  return definition;
}

std::vector<SdaiAppInstance*> SdaiModel::GetEntityExtent(SdaiString entity) const {
  std::vector<std::uint32_t> indices;
  for (const SdaiEntity& type : tables_->entities) {
    if (type.IsKindOf(entity))
      indices.insert(indices.end(), type.instance_indices_.begin(), type.instance_indices_.end());
  }
  // Each type's list is ascending, so a single type needs no sort. With 0, 4 from one type and 2
  // from another, sorting gives 0, 2, 4.
  if (!std::ranges::is_sorted(indices)) std::ranges::stable_sort(indices);

  std::vector<SdaiAppInstance*> extent;
  extent.reserve(indices.size());
  for (const std::uint32_t index : indices) extent.push_back(instances_[index]);
  return extent;
}

SdaiAppInstance* SdaiModel::AddInstance(SdaiEntity& entity, std::int64_t id) {
  if (instances_.size() >= std::numeric_limits<std::int32_t>::max())
    throw VRNError("There are too many instances for one STEP model.");
  const auto index = static_cast<std::uint32_t>(instances_.size());
  // One block holds the instance and, right behind it, its values, where Values() looks for them.
  void* memory = Store().Allocate(sizeof(SdaiAppInstance) +
                                  entity.Attributes().size() * sizeof(SdaiPrimitiveH));
  auto* instance = ::new (memory) SdaiAppInstance(entity, id, index);
  std::ranges::uninitialized_default_construct(instance->Values());

  instances_.push_back(instance);
  entity.instance_indices_.push_back(index);
  // File numbers need not ascend: after 10 and then 7, the next new instance still gets 11.
  highest_id_ = std::max(highest_id_, id);
  return instance;
}

// Here rather than with the entity, which would otherwise call back into its model.
SdaiAppInstance* SdaiEntity::CreateEntityInstance() {
  return model_->AddInstance(*this, model_->NextInstanceId());
}

size_t SdaiModel::MemoryUsed() const {
  size_t bytes = tables_->store.BytesUsed() + instances_.capacity() * sizeof(void*);
  for (const SdaiEntity& entity : tables_->entities)
    bytes += entity.instance_indices_.capacity() * sizeof(std::uint32_t);
  return bytes;
}

}  // namespace pelorin
