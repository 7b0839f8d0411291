#pragma once

#include <optional>

#include "host/base/text.h"

namespace pelorin {

// Where the schema of an AP242 XML text is looked for: the "bom.xsd" of the edition that the text's
// schema location names, below each runtime folder in turn.
struct SchemaSearch {
  VRNUnicodeString wanted;  // below a runtime folder, such as "resources/STEPAP242_XSD/Ed2/bom.xsd"
  VRNListValVRNUnicodeString folders;     // in the order tried
  std::optional<VRNUnicodeString> found;  // nothing when no runtime folder has it
};
SchemaSearch FindSchemaFor(std::string_view xml_text);

}  // namespace pelorin
