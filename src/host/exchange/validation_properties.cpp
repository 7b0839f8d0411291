/*
 * Compares the geometry values a file states with those the host measures. The Stated and Restated
 * functions turn a malformed or contradictory statement into a marker, a negative count or a NaN,
 * that no measured value matches. The Equivalent methods then give a Deviation for each stated
 * value they cover, a marker failing with its own text, and Comparison::Status reduces these to
 * one outcome. Measured values can first be summed with += and placed with Moved. The last values
 * and status are kept in variables that the static methods share.
 */
#include "host/exchange/validation_properties.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "host/exchange/validation_settings.h"
#include "host/geometry/kernel/measures.h"

namespace pelorin {
namespace {

using Amount = std::optional<double>;
using Centre = std::optional<VRNMathPoint>;

// Below this, an amount is the rounding error of a zero.
constexpr double kNegligible = 1e-9;

// Shared by the whole program: a Set replaces the value for each later Get.
// InitLastGeometricProperties resets this one and the status, and leaves the mesh and tessellated
// values as they are.
VRNDXGvp last_geometric_properties;
VRNDXGvp last_mesh_properties;
ValidationStatus last_properties_status = ValidationStatus::kNone;
VRNDXTvp last_tessellated_properties;

const ValidationTolerances& Tolerances() { return TheValidationSettings().tolerances; }

// An absent amount counts as zero; a NaN does not.
bool IsZero(const Amount& amount) { return amount.value_or(0) == 0; }

Centre CentreOf(double amount, const VRNMathPoint& centre) {
  return amount == 0 ? Centre() : centre;
}

void Add(Amount& sum, const Amount& more) {
  if (more) sum = sum.value_or(0) + *more;
}

// Merges two weighted centroids without a sum of moments: the centre moves towards the new one by
// the new amount's share of the total. With 2 at x = 0 and 1 at x = 3, the total is 3 and the
// centre moves by 3 * 1/3 to x = 1.
void AddWeighted(Amount& amount, Centre& centre, const Amount& more, const Centre& more_centre) {
  // Must be read before Add changes the amount, as it asks whether the old centre had any weight.
  const bool had_weight = centre && !IsZero(amount);
  Add(amount, more);
  if (!more_centre) return;
  if (!had_weight) {
    // Without an earlier weight the new centre is taken whole. Where the amounts cancel to zero,
    // the old centre stays, so nothing is divided by zero.
    centre = more_centre;
  } else if (!IsZero(amount)) {
    *centre += (*more_centre - *centre) * (more.value_or(0) / *amount);
  }
}

void Move(Centre& centre, const VRNMathTransformation& placement) {
  if (centre) centre = placement * *centre;
}

// Every test is written so that a value that is not a number fails it.

std::optional<Deviation> AmountDeviation(const Amount& measured, const Amount& stated) {
  if (!stated) return std::nullopt;
  if (std::isnan(*stated))
    return Deviation{.passed = false, .stated_fault = StatedAmountFault(*stated)};
  // A value that was not measured counts as 0, so a stated 5 is then off by 5, or 100 percent.
  const double difference = std::abs(measured.value_or(0) - *stated);
  if (difference <= kNegligible) return Deviation{difference};
  // A stated 0 cannot be the divisor, so the measured value takes its place: 5 against a stated 0
  // gives 100 percent. It is present here, since an absent one counts as 0 and has returned above.
  const double percent = difference / std::abs(*stated == 0 ? *measured : *stated) * 100;
  return Deviation{difference, percent, percent <= Tolerances().measure_percent};
}

std::optional<Deviation> CountDeviation(const std::optional<std::int64_t>& measured,
                                        const std::optional<std::int64_t>& stated) {
  if (!stated) return std::nullopt;
  // The markers are negative integers, so they are caught before the arithmetic can treat them as
  // counts.
  if (const std::string_view fault = StatedCountFault(*stated); !fault.empty())
    return Deviation{.passed = false, .stated_fault = fault};
  Deviation deviation =
      *AmountDeviation(static_cast<double>(measured.value_or(0)), static_cast<double>(*stated));
  // Counts get no tolerance: 1001 facets against 1000 are off by only 0.1 percent and still fail.
  // Integers are compared, as a double cannot hold every count above 2^53.
  deviation.passed = measured.value_or(0) == *stated;
  return deviation;
}

// Either the absolute tolerance or the percentage of the size is enough: a distance of 0.5 at size
// 200 is 0.25 percent. Geometry without a size has only the absolute test, and shows 0 percent.
Deviation DistanceDeviation(double distance, double size, double tolerance_percent) {
  const double percent = size > 0 ? distance / size * 100 : 0;
  const bool near = distance <= Tolerances().centroid_mm;
  return {distance, percent, near || (size > 0 && percent <= tolerance_percent)};
}

// The centroid of an amount that is stated to be zero means nothing.
std::optional<Deviation> CentreDeviation(const Centre& measured, const Centre& stated,
                                         const Amount& stated_amount, double size) {
  // An absent amount does not equal 0, so a centroid stated without its amount is still compared.
  if (!stated || stated_amount == 0) return std::nullopt;
  if (IsStatedNoPoint(*stated))
    return Deviation{.passed = false, .stated_fault = StatedPointFault(*stated)};
  // With no centroid measured, the amount given is the stated point's distance from the origin.
  if (!measured) return Deviation{Norm(*stated), 100, false};
  return DistanceDeviation(Distance(*measured, *stated), size, Tolerances().centroid_percent);
}

std::optional<Deviation> BoxDeviation(const VRNMathBox& measured, const VRNMathBox& stated) {
  if (stated.IsEmpty()) return std::nullopt;
  if (IsStatedNoPoint(stated.min) || IsStatedNoPoint(stated.max))
    return Deviation{.passed = false, .stated_fault = StatedPointFault(stated.min)};
  const double distance =
      std::max(Distance(measured.min, stated.min), Distance(measured.max, stated.max));
  return DistanceDeviation(distance, measured.Diagonal(), Tolerances().box_percent);
}

// Systems that know no independent surfaces state one area for all faces.
std::optional<Deviation> AreaDeviation(const VRNDXGvp& measured, const VRNDXGvp& stated) {
  // Tries the solids' area first, and the sum with the surfaces only if that fails and no separate
  // surface area is stated. Measured 60 on solids and 40 on surfaces, a stated 100 is off by 40
  // percent at first, then by 0.
  const std::optional<Deviation> of_solids = AmountDeviation(measured.area, stated.area);
  if (!of_solids || of_solids->passed || stated.shell_area) return of_solids;
  return AmountDeviation(measured.area.value_or(0) + measured.shell_area.value_or(0), stated.area);
}

// And they state one centroid, that of whatever the part consists of.
Centre MainCentre(const VRNDXGvp& properties) {
  if (properties.centroid) return properties.centroid;
  return properties.shell_centroid ? properties.shell_centroid : properties.wire_centroid;
}

}  // namespace

std::int64_t StatedCountOf(std::optional<double> number) {
  // 2^63 is the first double too large for an int64; the largest int64 has no exact double.
  constexpr double kBeyond = 0x1p63;
  if (!number) return kCountNotANumber;
  // This has to come before the cast below, which is undefined for a value out of range. The
  // negated form also turns away NaN.
  if (!(*number >= 0 && *number < kBeyond)) return kCountOutOfRange;
  if (*number != std::trunc(*number)) return kCountNotWhole;
  return static_cast<std::int64_t>(*number);
}

// Expects a count or one of the markers. Those lie at the bottom of the range of int and pass
// unchanged, while 3000000000 becomes kCountOutOfRange.
int NarrowStatedCount(std::int64_t stated) {
  if (stated > std::numeric_limits<int>::max()) return kCountOutOfRange;
  return static_cast<int>(stated);
}

std::string_view StatedCountFault(std::int64_t stated) {
  if (stated == kCountNotANumber) return kStatedNoNumber;
  if (stated == kCountOutOfRange) return "the stated count is a number out of range";
  if (stated == kCountNotWhole) return "the stated count is not a whole number";
  if (stated == kCountsDiffer) return "the stated counts differ";
  return {};
}

VRNUnicodeString StatedCountText(std::int64_t stated) {
  const std::string_view fault = StatedCountFault(stated);
  return fault.empty() ? Concat(stated, " stated") : VRNUnicodeString(fault);
}

std::string_view StatedAmountFault(double stated) {
  // A NaN equals nothing, not even itself, so only its bits tell this marker from another NaN. The
  // argument must be a NaN: an ordinary number would be reported as none.
  if (std::bit_cast<std::uint64_t>(stated) == std::bit_cast<std::uint64_t>(kStatedAmountsDiffer))
    return "the stated values differ";
  return kStatedAmountNoNumber;
}

double RestatedAmount(const std::optional<double>& before, double again) {
  // A NaN stated now replaces whatever came before; otherwise an earlier NaN stays, so a later
  // good value does not clear a contradiction.
  if (!before || std::isnan(again)) return again;
  if (std::isnan(*before)) return *before;
  // The same value, stated in other units, may differ in its last digits.
  constexpr double kSame = 1e-9;
  // The tolerance is relative: 1000 and 1000.0000005 are the same, 5e-7 being below 1e-6, but 0
  // matches only 0.
  const bool same =
      std::abs(*before - again) <= kSame * std::max(std::abs(*before), std::abs(again));
  return same ? *before : kStatedAmountsDiffer;
}

std::string_view StatedPointFault(const VRNMathPoint& stated) {
  for (const double coordinate : {stated.x, stated.y, stated.z}) {
    if (std::isnan(coordinate)) return StatedAmountFault(coordinate);
  }
  return {};
}

VRNMathPoint RestatedPoint(const std::optional<VRNMathPoint>& before, const VRNMathPoint& again) {
  if (!before || IsStatedNoPoint(again)) return again;
  if (IsStatedNoPoint(*before)) return *before;
  const VRNMathPoint restated{RestatedAmount(before->x, again.x),
                              RestatedAmount(before->y, again.y),
                              RestatedAmount(before->z, again.z)};
  // Both points are all numbers by now, so a NaN comes only from a coordinate that differs. It
  // spoils the whole point, as when (1, 2, 4) follows (1, 2, 3).
  return IsStatedNoPoint(restated) ? kStatedPointsDiffer : restated;
}

// The first failure decides; kPassed needs at least one compared value and no failure.
ValidationStatus Comparison::Status() const {
  ValidationStatus status = ValidationStatus::kNone;
  for (const auto* deviation : {&facets, &segments, &volume, &area, &shell_area, &length, &centroid,
                                &shell_centroid, &wire_centroid, &box}) {
    if (!*deviation) continue;
    if (!(*deviation)->passed) return ValidationStatus::kFailed;
    status = ValidationStatus::kPassed;
  }
  return status;
}

VRNDXGvp VRNDXGvp::Of(const geometry::Measures& measures) {
  return {.volume = measures.volume,
          .area = measures.area,
          .centroid = CentreOf(measures.volume, measures.centroid),
          .shell_area = measures.shell_area,
          .shell_centroid = CentreOf(measures.shell_area, measures.shell_centroid),
          .length = measures.length,
          .wire_centroid = CentreOf(measures.length, measures.wire_centroid),
          .box = measures.box};
}

bool VRNDXGvp::HasGeometry() const {
  return !IsZero(volume) || !IsZero(area) || !IsZero(shell_area) || !IsZero(length);
}

// The solids' area is summed without a centre, because their centroid is weighted by volume.
VRNDXGvp& VRNDXGvp::operator+=(const VRNDXGvp& other) {
  AddWeighted(volume, centroid, other.volume, other.centroid);
  Add(area, other.area);
  AddWeighted(shell_area, shell_centroid, other.shell_area, other.shell_centroid);
  AddWeighted(length, wire_centroid, other.length, other.wire_centroid);
  box.Add(other.box);
  return *this;
}

// Amounts are copied unchanged, which holds only for a placement that does not scale.
VRNDXGvp VRNDXGvp::Moved(const VRNMathTransformation& placement) const {
  VRNDXGvp moved = *this;
  Move(moved.centroid, placement);
  Move(moved.shell_centroid, placement);
  Move(moved.wire_centroid, placement);
  moved.box = placement * box;
  return moved;
}

Comparison VRNDXGvp::Equivalent(const VRNDXGvp& stated) const {
  const double size = box.Diagonal();
  // Picks the stated amount that tells whether the stated centroid means anything. For surfaces or
  // curves alone the stated volume may rightly be 0, which would skip the check, so the stated
  // area is asked instead.
  const Amount centroid_amount = centroid || !HasGeometry() ? stated.volume : stated.area;
  return {
      .volume = AmountDeviation(volume, stated.volume),
      .area = AreaDeviation(*this, stated),
      .shell_area = AmountDeviation(shell_area, stated.shell_area),
      .length = AmountDeviation(length, stated.length),
      .centroid = CentreDeviation(MainCentre(*this), stated.centroid, centroid_amount, size),
      .shell_centroid =
          CentreDeviation(shell_centroid, stated.shell_centroid, stated.shell_area, size),
      .wire_centroid = CentreDeviation(wire_centroid, stated.wire_centroid, stated.length, size),
  };
}

Deviation VRNDXGvp::Equivalent(const VRNMathPoint& measured, const VRNMathPoint& stated) const {
  // The dereference holds because the stated point is present and no amount is given that could be
  // 0.
  return *CentreDeviation(measured, stated, std::nullopt, box.Diagonal());
}

void VRNDXGvp::InitLastGeometricProperties() {
  last_geometric_properties = {};
  last_properties_status = ValidationStatus::kNone;
}

void VRNDXGvp::SetLastGeometricProperties(const VRNDXGvp& properties) {
  last_geometric_properties = properties;
}

// Refers to the shared variable itself: a caller that needs these values after the next Set must
// copy them.
const VRNDXGvp& VRNDXGvp::GetLastGeometricProperties() { return last_geometric_properties; }

void VRNDXGvp::UpdateLastPropertiesStatus(ValidationStatus status) {
  // Combined with the status so far, so InitLastGeometricProperties has to run before the checks
  // of a new part.
  last_properties_status = last_properties_status & status;
}

ValidationStatus VRNDXGvp::LastPropertiesStatus() { return last_properties_status; }

void VRNDXGvp::SetLastMeshProperties(const VRNDXGvp& properties) {
  last_mesh_properties = properties;
}

const VRNDXGvp& VRNDXGvp::GetLastMeshProperties() { return last_mesh_properties; }

Comparison VRNDXTvp::Equivalent(const VRNDXTvp& stated) const {
  const double size = box.Diagonal();
  return {
      .facets = CountDeviation(facets, stated.facets),
      .segments = CountDeviation(segments, stated.segments),
      .area = AmountDeviation(area, stated.area),
      .length = AmountDeviation(length, stated.length),
      .centroid = CentreDeviation(centroid, stated.centroid, stated.area, size),
      .wire_centroid = CentreDeviation(wire_centroid, stated.wire_centroid, stated.length, size),
      .box = BoxDeviation(box, stated.box),
  };
}

void VRNDXTvp::SetLastTessellatedProperties(const VRNDXTvp& properties) {
  last_tessellated_properties = properties;
}

const VRNDXTvp& VRNDXTvp::GetLastTessellatedProperties() { return last_tessellated_properties; }

}  // namespace pelorin
