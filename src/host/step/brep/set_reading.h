// Reads the geometrical sets of a part.
#pragma once

#include "host/document/exact_part.h"
#include "host/step/brep/step_elements.h"

namespace pelorin {
class SdaiModel;
}

namespace pelorin::brep {

// Adds the sets that the model states as shape aspects of the product definition (null: of any),
// and then a set for each geometric structure element, whose geometry it hides when that says so.
void ReadSets(SdaiModel& model, const SdaiAppInstance* product_definition,
              const GeometryElements& geometry_elements, ExactPart& part);

}  // namespace pelorin::brep
