/*
 * Notes, per model, which attributes held values that could not be read as items, in a map keyed
 * by instance and position. The free functions resolve an attribute's name to its position and ask
 * the table attached to the instance's model.
 */
#include "host/sdai/unknown_items.h"

#include "host/sdai/instance.h"
#include "host/sdai/model.h"

namespace pelorin {
namespace {

// The index takes the upper 32 bits and the position the lower: index 2, position 3 gives 2 * 2^32
// + 3. The cast keeps a negative position from spilling into the index half.
std::uint64_t KeyOf(const SdaiAppInstance& instance, int position) {
  return std::uint64_t{instance.Index()} << 32 | static_cast<std::uint32_t>(position);
}

}  // namespace

void UnknownEnumerationItems::Add(const SdaiAppInstance& instance, int position,
                                  std::string_view item) {
  // emplace keeps the first item when the same attribute is added twice.
  items_.emplace(KeyOf(instance, position), item);
}

bool UnknownEnumerationItems::Holds(const SdaiAppInstance& instance, int position) const {
  return items_.contains(KeyOf(instance, position));
}

std::string_view UnknownEnumerationItems::ItemAt(const SdaiAppInstance& instance,
                                                 int position) const {
  const auto item = items_.find(KeyOf(instance, position));
  return item == items_.end() ? std::string_view() : std::string_view(item->second);
}

bool HoldsUnknownItem(const SdaiAppInstance& instance, SdaiString attribute) {
  const int position = instance.Entity().PositionOf(attribute);
  SdaiModel* model = instance.Model();
  return position != SdaiNameIndex::kAbsent && model &&
         model->Attached<UnknownEnumerationItems>().Holds(instance, position);
}

std::string_view UnknownItemOf(const SdaiAppInstance& instance, SdaiString attribute) {
  const int position = instance.Entity().PositionOf(attribute);
  SdaiModel* model = instance.Model();
  if (position == SdaiNameIndex::kAbsent || !model) return {};
  return model->Attached<UnknownEnumerationItems>().ItemAt(instance, position);
}

}  // namespace pelorin
