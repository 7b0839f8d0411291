/*
 * Turns point, direction and placement instances into values in mm, and back again. Reading has
 * two grades: the plain readers rest on ReadCoordinates and give nothing for what they cannot use,
 * while the stated ones build on them and put infinities in its place. Lengths are scaled at the
 * coordinates, by units.length on the way in and by MillimetresPerOutputUnit() on the way out;
 * directions are not scaled.
 */
#include "host/step/placements.h"

#include <array>
#include <limits>

#include "host/exchange/validation_properties.h"
#include "host/sdai/builder.h"

namespace pelorin {
namespace {

constexpr double kBeyond = std::numeric_limits<double>::infinity();
constexpr VRNMathPoint kBeyondRange = {kBeyond, kBeyond, kBeyond};

std::optional<VRNMathVector> ReadCoordinates(SdaiPrimitiveH list, double factor) {
  const SdaiAggrInstance numbers = list.AsAggregate();
  const std::optional<double> x = numbers[0].AsReal();
  const std::optional<double> y = numbers[1].AsReal();
  // Exactly two numbers make a flat point: (1, 2) with factor 25.4 gives (25.4, 50.8, 0). Numbers
  // after the third are not looked at, unlike in VRNStepReadValidationPoint.
  const std::optional<double> z = numbers.size() == 2 ? 0.0 : numbers[2].AsReal();
  if (!x || !y || !z) return std::nullopt;
  const VRNMathVector vector = VRNMathVector{*x, *y, *z} * factor;
  // Tested after scaling, because a finite number can overflow through its unit: 1e308 times 25.4
  // is infinite and gives nothing.
  return IsFinite(vector) ? std::optional(vector) : std::nullopt;
}

struct Directions {
  std::optional<VRNMathVector> axis;
  std::optional<VRNMathVector> reference;
};

// Only a direction that is left out takes its default; nothing when one that is stated cannot be
// read, for it must not.
std::optional<Directions> ReadDirections(const SdaiAppInstance& placement) {
  bool sound = true;
  const auto read_direction = [&sound](SdaiPrimitiveH value) {
    const std::optional<VRNMathVector> direction = VRNStepReadDirection(value.AsInstance());
    // Cleared by a direction that is set but gives no vector, and kept cleared by &= when the
    // second one is read. An unset direction leaves it alone.
    sound &= direction || !value.IsSet();
    return direction;
  };
  const Directions read{read_direction(placement.GetAttr("AXIS")),
                        read_direction(placement.GetAttr("REF_DIRECTION"))};
  return sound ? std::optional(read) : std::nullopt;
}

}  // namespace

std::optional<VRNMathPoint> VRNStepReadCartesianPoint(const SdaiAppInstance* point,
                                                      const UnitFactors& units) {
  return ReadCoordinates(Attr(point, "COORDINATES"), units.length);
}

std::optional<VRNMathVector> VRNStepReadDirection(const SdaiAppInstance* direction) {
  return ReadCoordinates(Attr(direction, "DIRECTION_RATIOS"), 1);
}

std::optional<geometry::Placement> VRNStepReadPlacement(const SdaiAppInstance* placement,
                                                        const UnitFactors& units) {
  const std::optional<VRNMathPoint> location =
      VRNStepReadCartesianPoint(Attr(placement, "LOCATION").AsInstance(), units);
  // This return also stops a null placement, which gives no location, before it is dereferenced
  // below.
  if (!location) return std::nullopt;
  const std::optional<Directions> directions = ReadDirections(*placement);
  if (!directions) return std::nullopt;
  return geometry::Placement{*location, directions->axis, directions->reference};
}

std::optional<VRNMathTransformation> VRNStepReadAxis2Placement3D(const SdaiAppInstance* placement,
                                                                 const UnitFactors& units) {
  const std::optional<geometry::Placement> read = VRNStepReadPlacement(placement, units);
  return read ? std::optional(read->Frame()) : std::nullopt;
}

std::optional<VRNMathTransformation> VRNStepReadPlane(const SdaiAppInstance* plane,
                                                      const UnitFactors& units) {
  if (!IsKindOf(plane, "PLANE")) return std::nullopt;
  return VRNStepReadAxis2Placement3D(plane->GetAttr("POSITION").AsInstance(), units);
}

std::optional<VRNMathPoint> VRNStepReadStatedPoint(const SdaiAppInstance* point,
                                                   const UnitFactors& units) {
  if (!point) return std::nullopt;
  // A point that exists thus never gives an empty result: coordinates that
  // VRNStepReadCartesianPoint refuses become infinite in x, y and z together.
  return VRNStepReadCartesianPoint(point, units).value_or(kBeyondRange);
}

std::optional<VRNMathPoint> VRNStepReadValidationPoint(const SdaiAppInstance* point,
                                                       const UnitFactors& units) {
  if (!IsKindOf(point, "CARTESIAN_POINT")) return std::nullopt;
  const SdaiAggrInstance numbers = point->GetAttr("COORDINATES").AsAggregate();
  std::array<double, 3> coordinates{};
  // Missing or extra numbers end here, so the loop below can index all three.
  if (numbers.size() != coordinates.size()) return kStatedNoPoint;
  for (size_t i = 0; i < coordinates.size(); ++i) {
    const std::optional<double> number = numbers[i].AsReal();
    if (!number) return kStatedNoPoint;
    coordinates[i] = *number * units.length;
  }
  const VRNMathPoint read{coordinates[0], coordinates[1], coordinates[2]};
  // With units.length 25.4, (1, 2, 3) reads as (25.4, 50.8, 76.2). One coordinate that overflows,
  // as in (1e308, 0, 0), makes the whole point infinite.
  return IsFinite(read) ? read : kBeyondRange;
}

// A placement without a LOCATION counts as one whose location cannot be read: the second value_or
// covers the empty result that VRNStepReadStatedPoint keeps for null.
std::optional<VRNMathTransformation> VRNStepReadStatedFrame(const SdaiAppInstance* placement,
                                                            const UnitFactors& units) {
  if (!placement) return std::nullopt;
  // A location that cannot be read leaves the axes as they are stated.
  const VRNMathPoint location =
      VRNStepReadStatedPoint(placement->GetAttr("LOCATION").AsInstance(), units)
          .value_or(kBeyondRange);
  // Axes and location fail apart. Directions that are left out go to Frame as absent; only a
  // stated one that cannot be read leads to the infinite matrix below, which still carries the
  // location.
  if (const std::optional<Directions> directions = ReadDirections(*placement))
    return VRNMathTransformation::Frame(location, directions->axis, directions->reference);
  return VRNMathTransformation(VRNMath3x3Matrix(kBeyondRange, kBeyondRange, kBeyondRange),
                               location);
}

std::optional<VRNMathTransformation> VRNStepReadStatedPlane(const SdaiAppInstance* plane,
                                                            const UnitFactors& units) {
  if (!IsKindOf(plane, "PLANE")) return std::nullopt;
  return VRNStepReadStatedFrame(plane->GetAttr("POSITION").AsInstance(), units);
}

SdaiAppInstance* CreateSdaiCartesianPoint(SdaiModel& model, std::string_view name,
                                          const VRNMathPoint& point) {
  // The inverse of the scaling on reading: with inches as the output unit, 25.4 mm is written as
  // 1.
  const VRNMathPoint written = point / MillimetresPerOutputUnit();
  return Make(model, "CARTESIAN_POINT")
      .Set("NAME", name)
      .Set("COORDINATES", std::array{written.x, written.y, written.z});
}

SdaiAppInstance* CreateSdaiDirection(SdaiModel& model, std::string_view name,
                                     const VRNMathVector& direction) {
  return Make(model, "DIRECTION")
      .Set("NAME", name)
      .Set("DIRECTION_RATIOS", std::array{direction.x, direction.y, direction.z});
}

SdaiAppInstance* CreateSdaiAxis2Placement3D(SdaiModel& model, std::string_view name,
                                            const VRNMathPoint& location,
                                            const std::optional<VRNMathVector>& axis,
                                            const std::optional<VRNMathVector>& reference) {
  const SdaiBuilder placement = Make(model, "AXIS2_PLACEMENT_3D").Set("NAME", name);
  placement.Set("LOCATION", CreateSdaiCartesianPoint(model, "", location));
  if (axis) placement.Set("AXIS", CreateSdaiDirection(model, "", *axis));
  if (reference) placement.Set("REF_DIRECTION", CreateSdaiDirection(model, "", *reference));
  return placement;
}

SdaiAppInstance* CreateSdaiAxis2Placement3D(SdaiModel& model, std::string_view name,
                                            const VRNMathTransformation& frame) {
  // Column 2 is z and column 0 is x; y is not written, since a reader derives it from the other
  // two. The identity frame writes AXIS (0, 0, 1) and REF_DIRECTION (1, 0, 0).
  return CreateSdaiAxis2Placement3D(model, name, frame.GetVector(), frame.GetMatrix().Column(2),
                                    frame.GetMatrix().Column(0));
}

}  // namespace pelorin
