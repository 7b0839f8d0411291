// What another program measured of the corpus files, and the check of a document against it.
#pragma once

#include <string>

#include "host/document/document.h"

namespace pelorin {

// Solids exactly, volume and area within 0.1 %, the centroid within 0.05 mm.
void ExpectCorpusTotals(const std::string& name, VRNDocument& document);

}  // namespace pelorin
