// Finds and reads the bodies of a part.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "host/document/exact_part.h"
#include "host/sdai/model.h"
#include "host/step/presentation/style_reader.h"

namespace pelorin::brep {

struct ReadGeometry {
  // With its shape, its losses and its construction geometry.
  std::shared_ptr<ExactPart> part = std::make_shared<ExactPart>();
  // The instances that its bodies come from, readable or not.
  std::vector<SdaiAppInstance*> elements;
  // Each body with the representation that holds it.
  std::vector<ItemSource> containers;
};

// Of a model that holds one part.
ReadGeometry ReadBodies(SdaiModel& model);
// Of these representations and those related to them, but for the items left out.
ReadGeometry ReadBodies(SdaiModel& model, std::span<SdaiAppInstance* const> representations,
                        std::span<SdaiAppInstance* const> left_out);

}  // namespace pelorin::brep
