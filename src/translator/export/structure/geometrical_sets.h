#pragma once

#include "host/exchange/boundary.h"
#include "translator/export/structure/output_model.h"

namespace pelorin {

// Writes each geometrical set of a part as a shape aspect. Call it while the exchange engine still
// knows what it made of the part. E_FAIL when the part has no tree of sets.
HRESULT TranscriptAllGeometricalSet(const VRNIExchangeInterface_var& part, SdaiModel& model,
                                    const ProductInstances& instances);

}  // namespace pelorin
