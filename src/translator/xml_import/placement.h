#pragma once

#include "host/math/transformation.h"
#include "translator/xml_import/element_tree.h"

namespace pelorin {

struct XmlPlacement {
  VRNMathTransformation transformation;  // in mm; the identity's values where the file has none
  bool is_whole = true;                  // false when the file states one that cannot be read
  bool unit_read = true;                 // false when millimetres stand for a unit unread
};

// Of a "ViewOccurrenceRelationship", in any of the three forms that the model has for it.
XmlPlacement ReadPlacement(const VRNStepXMLNode& relationship);

}  // namespace pelorin
