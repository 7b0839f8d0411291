// The value of a user-defined attribute, as a representation item.
#pragma once

#include <optional>
#include <string_view>

#include "host/document/attributes.h"
#include "host/sdai/sdai.h"

namespace pelorin {

// The types of attribute that are no magnitude.
constexpr std::string_view kTextAttribute = "string";
constexpr std::string_view kIntegerAttribute = "integer";
constexpr std::string_view kRealAttribute = "real";
constexpr std::string_view kBooleanAttribute = "boolean";

// With the item's name. A measure is in SI units or, when its magnitude is none that the host
// knows, as it stands and with its unit as its type. Nothing for an item that holds no value.
std::optional<VRNDXProperty> ReadAttributeValue(const SdaiAppInstance& item);

// A value that its type does not fit is written as a text.
SdaiAppInstance* WriteAttributeValue(SdaiModel& model, const VRNDXProperty& attribute);

}  // namespace pelorin
