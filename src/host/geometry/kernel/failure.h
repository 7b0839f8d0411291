#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/geometry/problem.h"
#include "host/geometry/shape.h"

namespace pelorin::geometry {

// Geometry that must not reach the kernel, or that it made nothing of. Like the kernel's own
// exceptions it never leaves this folder.
class Unusable : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
  Unusable(const Shape& shape, ItemId item, std::string_view fault);
};

// Why the work failed; nothing when it did not.
std::optional<std::string> Attempt(const std::function<void()>& work);
// The same for an item, whose failure is added to the problems.
bool AttemptItem(const Shape& shape, ItemId item, std::vector<Problem>& problems,
                 const std::function<void()>& work);

// "face #12".
std::string Describe(const Shape& shape, ItemId item);
// "Face #12 " and the rest of the sentence.
Problem ProblemWith(const Shape& shape, ItemId item, std::string_view rest);
Problem LeftOut(const Shape& shape, ItemId item, std::string_view reason);

// The row, once its own values have been found sound.
const Curve& Checked(const Shape& shape, CurveId id);
const Surface& Checked(const Shape& shape, SurfaceId id);
const Point& Checked(const Shape& shape, PointId id);

}  // namespace pelorin::geometry
