#pragma once

#include "host/document/document.h"

namespace pelorin {

// VRNDocumentServices::OpenDocument, which also tells the user of each linked file that is missing.
VRNDocument_var OpenNativeDocument(std::string_view path);

}  // namespace pelorin
