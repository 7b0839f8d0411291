// From a finished model to a file.
#pragma once

#include <optional>

#include "host/base/errors.h"
#include "host/base/text.h"

namespace pelorin {

class SdaiModel;

// Ends an export whose user has already been told why.
class ExportStopped : public VRNError {
 public:
  ExportStopped() : VRNError("The export was stopped.") {}
};

// Where a file that is asked for under this path really goes: with compression on, ".stp" becomes
// ".stpZ", and in cache mode a native extension becomes ".stp".
VRNUnicodeString PathToWrite(std::string_view path);

// Whether the file is one that a reference to the product of that id may lead to: it is not the
// file that the run converts, and it has one root product, of that id. A Part 21 file, plain or
// compressed, is read for it; a file that cannot be read holds no product.
bool HoldsAsRoot(std::string_view file, std::string_view id);

// The path itself when its file name is valid, else one that is; nothing when none can be made.
std::optional<VRNUnicodeString> CheckAndCorrectSaveName(std::string_view path);

// Replaces the file at PathToWrite(path) when all is written. Throws VRNError.
void WriteModelFile(const SdaiModel& model, std::string_view path);

}  // namespace pelorin
