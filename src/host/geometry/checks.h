#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/geometry/shape.h"

namespace pelorin::geometry {

// How deeply curves and surfaces may be defined on one another, and mapped items be nested.
inline constexpr int kMaxNesting = 64;

// What is wrong with the structure of a shape: an index or a code out of range, a cycle, nesting
// beyond kMaxNesting. Every other function that takes a shape relies on there being nothing.
std::optional<std::string> FindStructuralFault(const Shape& shape);

// What is wrong with an item's own values ("its radius is not positive"): numbers that are not
// finite or absurdly large, null directions, knots that do not fit the poles. The items that it
// refers to are not looked at.
std::optional<std::string_view> FindFault(const Point& point);
std::optional<std::string_view> FindFault(const Curve& curve);
std::optional<std::string_view> FindFault(const Surface& surface);
std::optional<std::string_view> FindFault(const Placement& placement);
std::optional<std::string_view> FindFault(const MappedItem& item);

}  // namespace pelorin::geometry
