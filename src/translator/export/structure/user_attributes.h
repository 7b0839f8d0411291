#pragma once

#include "translator/export/structure/output_model.h"

namespace pelorin {

// When attributes are exported, writes those of the product and of its part, which may be null,
// and then the counts that validate them. Call it after the part's content, which may add to them.
void GenerateUDA(SdaiModel& model, const ProductInstances& instances, VRNProduct& product,
                 const VRNDocument* part);

}  // namespace pelorin
