#pragma once

#include <optional>

#include "host/base/text.h"

namespace pelorin {

// Nothing when the variable is not set.
std::optional<VRNUnicodeString> VRNGetEnvValue(const char* name);
bool IsEnvSet(const char* name);
// The integer that the value begins with, 0 when it begins with none; nothing when not set.
std::optional<int> GetEnvInteger(const char* name);
void VRNPutEnv(const char* name, const VRNUnicodeString& value);

}  // namespace pelorin
