#pragma once

#include <optional>
#include <string_view>

#include "host/base/text.h"

namespace pelorin {

// The file that a STEP file in the directory names, or else its compressed form, which comes first
// while compression is on. A name with a folder of the sender's machine is sought beside the STEP
// file too, and a file that is not there by its bare name in the host's search folders. The working
// directory is never searched, as it would find namesakes.
std::optional<VRNUnicodeString> FindReferencedFile(const VRNUnicodeString& directory,
                                                   std::string_view reference);

}  // namespace pelorin
