// Identifiers, units and numbers, as the element tree holds them.
#pragma once

#include <optional>
#include <span>

#include "translator/xml_import/element_tree.h"

namespace pelorin {

// The node's identifier in a role that is meant for exchange or identification; else its "Id".
std::string_view GetIdentifier(const VRNStepXMLNode& node);

// What turns a value with one prefix ("milli", "SI system", "INCH") into one with the other; 1 when
// either is unknown.
double UnitScale(std::string_view from, std::string_view to);
// Whether UnitScale knows the prefix, or the unit.
bool IsKnownUnit(std::string_view prefix);

// "SI system" for a unit without a prefix.
std::string_view PrefixOf(const VRNStepXMLNode& unit);
// Of the first length unit in a "Units" node.
std::optional<std::string_view> LengthPrefixAmong(const VRNStepXMLNode& units);
// Of the length unit of the view's geometry, else of the file's; "milli" when there is neither.
std::string_view GetLengthUnitPrefix(const VRNStepXMLNode& view);

// Reads the numbers between white space. One that is missing or is no finite number keeps its
// value, and makes the result false.
bool ReadNumbers(std::string_view text, std::span<double> numbers);

}  // namespace pelorin
