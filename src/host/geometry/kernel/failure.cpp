/*
 * Turns failures into sentences about an item of the shape. Checked stops an unsound row with an
 * Unusable that names it; Attempt catches that and the kernel's exceptions and returns the reason,
 * and AttemptItem files it as a problem.
 */
#include "host/geometry/kernel/failure.h"

#include <Standard_Failure.hxx>

#include "host/base/text.h"
#include "host/geometry/checks.h"

namespace pelorin::geometry {
namespace {

std::string_view NounFor(ItemKind kind) {
  switch (kind) {
    case ItemKind::kBody:
      return "body";
    case ItemKind::kShell:
      return "shell";
    case ItemKind::kWire:
      return "wire";
    case ItemKind::kFace:
      return "face";
    case ItemKind::kEdge:
      return "edge";
    case ItemKind::kVertex:
      return "vertex";
    case ItemKind::kSurface:
      return "surface";
    case ItemKind::kCurve:
      return "curve";
    case ItemKind::kPoint:
      return "point";
    case ItemKind::kNone:
      break;
  }
  return "item";
}

template <class Row>
const Row& CheckedRow(const Shape& shape, Index<Row> id) {
  // The fault is thrown with the item's name in front, as in "curve #12: " and the reason.
  if (const auto fault = FindFault(shape[id])) throw Unusable(shape, id, *fault);
  return shape[id];
}

}  // namespace

Unusable::Unusable(const Shape& shape, ItemId item, std::string_view fault)
    : runtime_error(Concat(Describe(shape, item), ": ", fault)) {}

// Kernel exceptions are told by their type name, standard ones by their own message. Anything else
// that is thrown passes through.
std::optional<std::string> Attempt(const std::function<void()>& work) {
  try {
    work();
    return std::nullopt;
  } catch (const Standard_Failure& failure) {
    return Concat("the geometry kernel refuses it (", failure.DynamicType()->Name(), ")");
  } catch (const std::exception& failure) {
    return failure.what();
  }
}

// True when the work succeeded. What it did before it failed is not undone.
bool AttemptItem(const Shape& shape, ItemId item, std::vector<Problem>& problems,
                 const std::function<void()>& work) {
  const std::optional<std::string> failure = Attempt(work);
  if (failure) problems.push_back(LeftOut(shape, item, *failure));
  return !failure;
}

std::string Describe(const Shape& shape, ItemId item) {
  return Concat(NounFor(item.kind()), " #", shape.LabelOf(item)->source);
}

// Only the first letter is raised, so "face #12" becomes "Face #12". The item must have a label,
// since its source is read without a test.
Problem ProblemWith(const Shape& shape, ItemId item, std::string_view rest) {
  const std::string subject = Describe(shape, item);
  return {shape.LabelOf(item)->source,
          Concat(ToUpper(subject.substr(0, 1)), subject.substr(1), " ", rest)};
}

Problem LeftOut(const Shape& shape, ItemId item, std::string_view reason) {
  return ProblemWith(shape, item, Concat("is left out: ", reason));
}

const Curve& Checked(const Shape& shape, CurveId id) { return CheckedRow(shape, id); }
const Surface& Checked(const Shape& shape, SurfaceId id) { return CheckedRow(shape, id); }
const Point& Checked(const Shape& shape, PointId id) { return CheckedRow(shape, id); }

}  // namespace pelorin::geometry
