#include "host/sdai/unknown_items.h"

#include "host/sdai/instance.h"
#include "host/sdai/model.h"

namespace pelorin {
namespace {

std::uint64_t KeyOf(const SdaiAppInstance& instance, int position) {
  return std::uint64_t{instance.Index()} << 32 | static_cast<std::uint32_t>(position);
}

}  // namespace

void UnknownEnumerationItems::Add(const SdaiAppInstance& instance, int position) {
  items_.insert(KeyOf(instance, position));
}

bool UnknownEnumerationItems::Holds(const SdaiAppInstance& instance, int position) const {
  return items_.contains(KeyOf(instance, position));
}

bool HoldsUnknownItem(const SdaiAppInstance& instance, SdaiString attribute) {
  const int position = instance.Entity().PositionOf(attribute);
  SdaiModel* model = instance.Model();
  return position != SdaiNameIndex::kAbsent && model &&
         model->Attached<UnknownEnumerationItems>().Holds(instance, position);
}

}  // namespace pelorin
