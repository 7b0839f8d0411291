// The values that AP242 XML names as plain strings, and the names by which it describes a file.
#pragma once

#include <string_view>

#include "host/base/text.h"

namespace pelorin {

// Whether the value is one of those that the element, in that role, takes as a "ClassString";
// any other value is written as a class of its own.
bool IsStandardValue(std::string_view element, std::string_view role, std::string_view value);

// The data format and character code of a file of that kind ("STEP", "STEPXML", "VRNPART"...),
// in any case; both stay as they are for a kind that is not known.
void GetFileFormat(std::string_view kind, std::string_view protocol, VRNUnicodeString& format,
                   VRNUnicodeString& character_code);

}  // namespace pelorin
