// One use of a product in another, and where it stands there.
#pragma once

#include "translator/export/structure/output_model.h"

namespace pelorin {

struct OccurrenceInstances {
  SdaiAppInstance* shape = nullptr;   // its PRODUCT_DEFINITION_SHAPE
  SdaiAppInstance* origin = nullptr;  // the placement that it put into the child's representation
};

// STEP places by a right-handed frame: a placement that mirrors or scales loses that.
OccurrenceInstances WriteOccurrence(SdaiModel& model, const Occurrence& occurrence,
                                    const ProductInstances& parent, const ProductInstances& child);

// False, after a message, when the placement cannot be written as it is.
bool CheckPlacement(const Occurrence& occurrence, const VRNUnicodeString& product_name);

}  // namespace pelorin
