// The report's lines about validation properties. Without a report they do nothing.
//
// A check ends in one PutMsgCheckProperties or PutMsgVerdict. These, never their callers, call
// VRNReport::UpdatePropertiesStatus and VRNReport::SetLastMaxError.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/exchange/validation_properties.h"

namespace pelorin {

enum class ValueOrigin : std::uint8_t { kStated = 0, kMeasured = 1 };

// The values that are there, one to a line.
void PutMsgGeometricProperties(ValueOrigin origin, const VRNDXGvp& properties);
void PutMsgGeometricPropertiesPartWithBoundingBox(ValueOrigin origin, const VRNDXGvp& properties);
void PutMsgTessellatedPropertiesWithBBox(ValueOrigin origin, const VRNDXTvp& properties);
// A product's measured values under its name; with their box for a part.
void PutMsgGeometricProperties(std::string_view name, const VRNDXGvp& properties,
                               bool is_part = false);

// The line that opens every check, with its outcome. It calls UpdatePropertiesStatus, and tells
// the user of a failure with the subject's name.
void PutMsgVerdict(std::string_view kind, bool passed, std::string_view subject);

// The check of a product or a body. A comparison of nothing is no check.
void PutMsgCheckProperties(std::string_view subject, const Comparison& comparison,
                           std::string_view kind = "GVP");
// The check of where an occurrence's centroid lies; it counts as "GVP".
void PutMsgCheckProperties(std::string_view subject, const Deviation& deviation,
                           const VRNMathPoint& measured, const VRNMathPoint& stated);
// The check of an assembly's children; it counts as "AVP".
void PutMsgCheckProperties(std::string_view subject, bool passed,
                           const AssemblyProperties& measured, const AssemblyProperties& stated);

}  // namespace pelorin
