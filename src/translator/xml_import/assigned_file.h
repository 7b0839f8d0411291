#pragma once

#include "host/base/errors.h"
#include "translator/xml_import/element_tree.h"

namespace pelorin {

// The file that holds a product's data.
struct AssignedFile {
  // S_OK: found. S_FALSE: of a type that can be read, but not found. E_FAIL: foreign, or none.
  HRESULT result = E_FAIL;
  VRNUnicodeString path;
  SharedNode document = Share(VRNStepXMLNode::Missing());  // the "AssignedDocument" that names it
};

// Of the view's documents, the first that is found; else the first missing; else the first foreign.
AssignedFile ComputeExternalFilePath(const VRNStepXMLNode& view);

}  // namespace pelorin
