// The validation properties that a file states, in mm. Each model has an index of its own, built in
// one pass when it is first needed and freed with the model.
#pragma once

#include <optional>
#include <string_view>

#include "host/exchange/validation_properties.h"
#include "host/sdai/sdai.h"
#include "host/step/units.h"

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

// The measure that an item states, as a MEASURE_REPRESENTATION_ITEM or a VALUE_REPRESENTATION_ITEM,
// in mm. Its type says what it is. Where its unit is none of that kind, as when a volume is given a
// unit of length, or it has none, that unit or else the context's is raised to the right power.
Quantity ReadStatedMeasure(const SdaiAppInstance& item, const UnitFactors& units);

// The count that an item states, wherever a file states one: THE_VALUE of an
// INTEGER_REPRESENTATION_ITEM or a REAL_REPRESENTATION_ITEM, the VALUE_COMPONENT of a
// VALUE_REPRESENTATION_ITEM or of a COUNT_MEASURE, as an integer or a real. One that is no whole
// number in range, such as a string, "$" or 1.5, is one of the faults of StatedCountOf. Nothing for
// another kind of item. Callers go by the item's name: one of a count's name that states none,
// such as a description, is a count that is not a number, and one of another name may state a
// measure, as VALUE_REPRESENTATION_ITEM('curve length',LENGTH_MEASURE(48.)) does.
std::optional<std::int64_t> ReadCountItem(const SdaiAppInstance* item);

}  // namespace pelorin
