// Where a conversion of annotations writes.
#pragma once

#include "host/sdai/sdai.h"

namespace pelorin {

// Where a part's annotations go. The shape's exact geometry is in the model already.
struct PmiTarget {
  SdaiModel& model;
  SdaiAppInstance* context = nullptr;  // of the part's shape
  SdaiAppInstance* shape = nullptr;    // the part's PRODUCT_DEFINITION_SHAPE
  VRNUnicodeString part_name;          // for messages
};

}  // namespace pelorin
