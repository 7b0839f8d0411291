// Writes the bodies of a part.
#pragma once

#include <memory>

#include "host/step/brep/written_geometry.h"

namespace pelorin {
class SdaiModel;
}

namespace pelorin::brep {

// Each kind of body goes into a representation of its own kind, related to `shape_representation`;
// styles and layers go to the model's export tables. The user is told of what cannot be written.
std::shared_ptr<const WrittenGeometry> WriteBodies(std::shared_ptr<const ExactPart> part,
                                                   SdaiModel& model, const SdaiAppInstance& context,
                                                   const SdaiAppInstance& shape_representation);

}  // namespace pelorin::brep
