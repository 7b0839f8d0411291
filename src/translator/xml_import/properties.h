// What the element tree says about a part version, a view, an occurrence or a document version.
#pragma once

#include <optional>

#include "host/base/errors.h"
#include "host/document/attributes.h"
#include "host/math/vector.h"
#include "translator/xml_import/element_tree.h"

namespace pelorin {

// Appends "ROLE", "PERSON" and "ORGANIZATION" for each owner; S_OK.
HRESULT ReadOwners(const VRNStepXMLNode& node, NamedTexts& owners);
std::optional<std::string_view> ReadUpdateDate(const VRNStepXMLNode& node);
// E_FAIL, and the date untouched, when the node states none.
HRESULT ReadUpdateDate(const VRNStepXMLNode& node, VRNUnicodeString& date);

// With numbers in SI units.
UserProperties ReadUserAttributes(const VRNStepXMLNode& view);
// Every property value that has a name and a value, as texts.
NamedTexts ReadPropertyTexts(const VRNStepXMLNode& node);

// The assembly validation properties of a view. The centroid is in mm.
std::optional<int> ReadChildCount(const VRNStepXMLNode& view);
std::optional<VRNMathPoint> ReadNotionalCentroid(const VRNStepXMLNode& view);

}  // namespace pelorin
