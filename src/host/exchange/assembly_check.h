#pragma once

#include <span>
#include <string_view>

#include "host/exchange/validation_properties.h"

namespace pelorin {

// Compares the assembly validation properties that a file states with the placements of the
// assembly's children, and writes the check to the report.
ValidationStatus CheckAssemblyProperties(std::string_view name,
                                         std::span<const VRNMathTransformation> children,
                                         const AssemblyProperties& stated);

}  // namespace pelorin
