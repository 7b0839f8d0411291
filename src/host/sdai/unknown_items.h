// The enumeration items of a model's file that its schema lacks, and the values of another kind
// (a string, a number, an instance) that the file gives where an item, a boolean or a logical
// belongs. The first read as unset, lest they be taken for valid items; the others stay as they
// are, and give no item either. Where an attribute is optional, no item is also what its absence
// gives, so a reader to whom that absence means something asks here first: such a value is one
// that cannot be read, not one that is absent.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "host/sdai/name.h"

namespace pelorin {

class SdaiAppInstance;
class SdaiModel;

class UnknownEnumerationItems {
 public:
  explicit UnknownEnumerationItems(const SdaiModel& /*model*/) {}

  void Add(const SdaiAppInstance& instance, int position);
  bool Holds(const SdaiAppInstance& instance, int position) const;

 private:
  std::unordered_set<std::uint64_t> items_;  // the instance's index, then the position
};

// Whether the file gave the attribute an item that the schema lacks, or another kind of value.
bool HoldsUnknownItem(const SdaiAppInstance& instance, SdaiString attribute);

}  // namespace pelorin
