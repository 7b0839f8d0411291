// Chooses and opens the input document of an import.
#pragma once

#include <optional>

#include "host/exchange/interfaces.h"

namespace pelorin {

class VRNStepSdaiLink;
class VRNStepInputDocument;

struct ImportInput {
  // For an XML file of one part: the XML document, whose elements `document` points to.
  VRNIExchangeInputDocument_var holder;
  VRNIExchangeInputDocument_var document;
  // Null unless it is a Part 21 file, and this module reads it. It lasts as long as `document`.
  VRNStepSdaiLink* link = nullptr;
  // The module's own document of that file, which knows what it read.
  VRNStepInputDocument* step = nullptr;
  bool is_an_assembly = false;
};

// Nothing when the file cannot be opened, or its reader is not installed.
std::optional<ImportInput> OpenImportInput(const VRNUnicodeString& path);

}  // namespace pelorin
