// Keeps the names of parts apart across all the XML files of one import.
#pragma once

#include "host/base/text.h"

namespace pelorin {

// The first part to use a name keeps it; another gets "_Duplicated_<n>" added, and the same again
// when it is met in a further file. `key` is the part's identifier.
VRNUnicodeString MakeUniqueProductName(std::string_view key, const VRNUnicodeString& name);

void ResetUniqueProductNames();

}  // namespace pelorin
