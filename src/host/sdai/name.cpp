#include "host/sdai/name.h"

#include <bit>

namespace pelorin {

// At most half full, so that a search for an absent name ends soon.
SdaiNameIndex::SdaiNameIndex(size_t capacity)
    : entries_(std::bit_ceil(2 * capacity + 1)), mask_(entries_.size() - 1) {}

void SdaiNameIndex::Add(SdaiString name, int number) {
  Entry& entry = entries_[PlaceOf(name)];
  if (entry.number == kAbsent) entry = {name.Hash(), number};
}

}  // namespace pelorin
