// Writes validation properties as the CAx-IF recommends. Values are given in mm and written in the
// output unit. In a schema that cannot hold them nothing is written, and the user is told once.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/exchange/validation_properties.h"
#include "host/step/properties/property_writers.h"

namespace pelorin {

// A part states all its values, an assembly all but the box, an occurrence only its centroids.
enum class GvpOwner : std::uint8_t { kPart, kAssembly, kOccurrence };

struct VRNStepWriteServices {
  // `shape` is the owner's PRODUCT_DEFINITION_SHAPE. An amount of zero is left out, with its
  // centroid.
  static void CreeGvp(SdaiModel& model, const SdaiAppInstance* context,
                      const SdaiAppInstance* shape, const VRNDXGvp& properties,
                      std::string_view name, GvpOwner owner);

  // Two properties of one item each: the number of children on the PRODUCT_DEFINITION, and the
  // centroid on its shape.
  static void CreeAvp(SdaiModel& model, const SdaiAppInstance* context, std::string_view name,
                      const SdaiAppInstance* definition, const SdaiAppInstance* shape,
                      const AssemblyProperties& properties);

  // The SHAPE_ASPECT that stands for one item of the shape, to bear that item's properties.
  static SdaiAppInstance* CreeShapeAspect(SdaiModel& model, const SdaiAppInstance* context,
                                          const SdaiAppInstance* shape,
                                          const SdaiAppInstance* item);
};

}  // namespace pelorin
