// The enumeration items of a model's file that its schema lacks, and the values of another kind
// (a string, a number, an instance) that the file gives where an item, a boolean or a logical
// belongs. The first read as unset, lest they be taken for valid items; the others stay as they
// are, and give no item either. Where an attribute is optional, no item is also what its absence
// gives, so a reader to whom that absence means something asks here first: such a value is one
// that cannot be read, not one that is absent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/sdai/name.h"

namespace pelorin {

class SdaiAppInstance;
class SdaiModel;

class UnknownEnumerationItems {
 public:
  explicit UnknownEnumerationItems(const SdaiModel& /*model*/) {}

  // `item` is the enumeration item as the file gives it; empty for a value of another kind.
  void Add(const SdaiAppInstance& instance, int position, std::string_view item = {});
  bool Holds(const SdaiAppInstance& instance, int position) const;
  std::string_view ItemAt(const SdaiAppInstance& instance, int position) const;

 private:
  std::unordered_map<std::uint64_t, std::string> items_;  // by the instance's index, then position
};

// Whether the file gave the attribute an item that the schema lacks, or another kind of value.
bool HoldsUnknownItem(const SdaiAppInstance& instance, SdaiString attribute);
// The enumeration item that the schema lacks, as the file gives it there; empty for none.
std::string_view UnknownItemOf(const SdaiAppInstance& instance, SdaiString attribute);

}  // namespace pelorin
