// The validation properties that a file states, in mm. Each model has an index of its own, built in
// one pass when it is first needed and freed with the model.
#pragma once

#include <optional>
#include <string_view>

#include "host/exchange/validation_properties.h"
#include "host/sdai/sdai.h"

namespace pelorin {

namespace geometry {
struct Shape;
}

// An `owner` is a PRODUCT_DEFINITION or a NEXT_ASSEMBLY_USAGE_OCCURRENCE, whose properties may be
// stated on its shape; or a body or mesh, whose properties are stated on a shape aspect. A null
// owner stands for the file's only part. What is not stated is absent from the result.
struct VRNStepImpGVP {
  // Volume, areas, length, centroids and box. An area goes by its name: only an "independent
  // surface area" is a shell area.
  static VRNDXGvp GetGVP(SdaiModel& model, const SdaiAppInstance* owner);
  static VRNDXTvp GetTVP(SdaiModel& model, const SdaiAppInstance* owner);
  // Nothing when the number of children is not stated.
  static std::optional<AssemblyProperties> GetAVP(SdaiModel& model, const SdaiAppInstance* owner);

  // Checks each body of a shape, read from the model, for which the file states properties of its
  // own. `whole` are the shape's measured properties. The outcome goes to the report and to
  // VRNDXGvp::LastPropertiesStatus.
  static void CheckBodies(SdaiModel& model, const geometry::Shape& shape, const VRNDXGvp& whole);
};

// The count that an item states, wherever a file states one: THE_VALUE of an
// INTEGER_REPRESENTATION_ITEM, the VALUE_COMPONENT of a VALUE_REPRESENTATION_ITEM or of a
// COUNT_MEASURE, as an integer or a real. One that is no whole number in range, such as a string,
// "$" or 1.5, is one of the faults of StatedCountOf. Nothing for another kind of item.
std::optional<std::int64_t> ReadCountItem(const SdaiAppInstance* item);

}  // namespace pelorin
