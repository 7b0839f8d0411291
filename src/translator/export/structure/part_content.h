// What a part holds, written into a model: the same in the part's own file and in an assembly's.
#pragma once

#include "host/document/document.h"
#include "host/exchange/validation_properties.h"
#include "translator/export/structure/output_model.h"

namespace pelorin {

// A part, and where its content goes.
struct PartToWrite {
  VRNDocument& document;
  const VRNUnicodeString& name;  // for messages
  const OutputModel& file;
  const ProductInstances& instances;
  // The file of its assembly, when that is another one and will be written; else null.
  const OutputModel* assembly_file = nullptr;
  // What stands for it in that file.
  const ProductInstances* in_assembly = nullptr;
};

// Gives the properties of the exact geometry that was written, when validating.
VRNDXGvp WritePartContent(const PartToWrite& part);

}  // namespace pelorin
