// Points, directions and placements, in and out of a model. On our side lengths are always in mm.
#pragma once

#include <optional>
#include <string_view>

#include "host/geometry/primitives.h"
#include "host/math/transformation.h"
#include "host/step/units.h"

namespace pelorin {

class SdaiAppInstance;
class SdaiModel;

// The readers give nothing for null, for an instance of another kind, and for coordinates that are
// missing or not finite. In two dimensions z is 0.

std::optional<VRNMathPoint> VRNStepReadCartesianPoint(const SdaiAppInstance* point,
                                                      const UnitFactors& units);
// The ratios as they stand.
std::optional<VRNMathVector> VRNStepReadDirection(const SdaiAppInstance* direction);
// Any kind of PLACEMENT, as it stands.
std::optional<geometry::Placement> VRNStepReadPlacement(const SdaiAppInstance* placement,
                                                        const UnitFactors& units);
// Its orthonormal frame, with the standard's defaults: the matrix's columns are x, y and the axis.
std::optional<VRNMathTransformation> VRNStepReadAxis2Placement3D(const SdaiAppInstance* placement,
                                                                 const UnitFactors& units);
// The frame of its position.
std::optional<VRNMathTransformation> VRNStepReadPlane(const SdaiAppInstance* plane,
                                                      const UnitFactors& units);

// The same for what the file states: nothing only when it states nothing. A value that is stated
// but cannot be read, such as one that its unit takes beyond a double, is read as infinite, so
// that it costs what holds it as any value out of range does, and never stands at the origin.
std::optional<VRNMathPoint> VRNStepReadStatedPoint(const SdaiAppInstance* point,
                                                   const UnitFactors& units);
std::optional<VRNMathTransformation> VRNStepReadStatedFrame(const SdaiAppInstance* placement,
                                                            const UnitFactors& units);
// Nothing for another kind of surface than a plane.
std::optional<VRNMathTransformation> VRNStepReadStatedPlane(const SdaiAppInstance* plane,
                                                            const UnitFactors& units);

// A point of a validation property, which is compared with one found: nothing for null or another
// kind of instance; kStatedNoPoint where its coordinates are not three numbers, even two; infinite
// where its unit takes them beyond a double.
std::optional<VRNMathPoint> VRNStepReadValidationPoint(const SdaiAppInstance* point,
                                                       const UnitFactors& units);

// The writers take mm and write the output unit.

SdaiAppInstance* CreateSdaiCartesianPoint(SdaiModel& model, std::string_view name,
                                          const VRNMathPoint& point);
SdaiAppInstance* CreateSdaiDirection(SdaiModel& model, std::string_view name,
                                     const VRNMathVector& direction);
// The name goes to the placement alone. An absent direction is left unset.
SdaiAppInstance* CreateSdaiAxis2Placement3D(SdaiModel& model, std::string_view name,
                                            const VRNMathPoint& location,
                                            const std::optional<VRNMathVector>& axis,
                                            const std::optional<VRNMathVector>& reference);
// From the frame's origin and its third and first columns.
SdaiAppInstance* CreateSdaiAxis2Placement3D(SdaiModel& model, std::string_view name,
                                            const VRNMathTransformation& frame = {});

}  // namespace pelorin
