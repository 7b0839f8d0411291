#pragma once

#include <optional>

#include "host/base/text.h"

namespace pelorin {

// The installed "bom.xsd" of the edition that the text's schema location names; nothing when the
// runtime folders have none.
std::optional<VRNUnicodeString> FindSchemaFor(std::string_view xml_text);

}  // namespace pelorin
