/*
 * Writes stated and measured validation properties, and the outcome of comparing them, as aligned
 * lines of the report. Listings go from a heading through PutAmount, PutPoint, PutCount and PutBox
 * to PutLine, which replace a faulty statement by the text of its fault. Checks go through
 * PutMsgVerdict, which prints the outcome and updates the report's status, and then list the
 * details below it. For a Comparison, PutMsgCheckProperties first makes sure that something was
 * compared and that a report exists, which PutDeviation relies on.
 */
#include "host/exchange/validation_report.h"

#include <cmath>

#include "host/exchange/messages.h"
#include "host/exchange/report.h"

namespace pelorin {
namespace {

constexpr int kValueDigits = 10;
constexpr int kDeviationDigits = 3;
// No label may be longer than this: PutLine subtracts the label's size from it without a sign, so
// a longer one would wrap to a huge padding. The longest here, "Centroid of surfaces", has 20
// characters.
constexpr size_t kLabelWidth = 22;

// How the report names a value, and where a comparison has its deviation.
struct Quantity {
  std::string_view label;
  std::string_view unit;
  // A pointer to a member, so that one loop over quantities can read each deviation from whichever
  // Comparison it is given.
  std::optional<Deviation> Comparison::*deviation;
};

constexpr Quantity kFacets{"Facets", "", &Comparison::facets};
constexpr Quantity kSegments{"Segments", "", &Comparison::segments};
constexpr Quantity kVolume{"Volume", " mm3", &Comparison::volume};
constexpr Quantity kArea{"Area", " mm2", &Comparison::area};
constexpr Quantity kCentroid{"Centroid", " mm", &Comparison::centroid};
constexpr Quantity kShellArea{"Area of surfaces", " mm2", &Comparison::shell_area};
constexpr Quantity kShellCentroid{"Centroid of surfaces", " mm", &Comparison::shell_centroid};
constexpr Quantity kLength{"Length of curves", " mm", &Comparison::length};
constexpr Quantity kWireCentroid{"Centroid of curves", " mm", &Comparison::wire_centroid};
constexpr Quantity kBox{"Bounding box", " mm", &Comparison::box};

// The overloads stand before PutValue because, for a double, a template finds only the functions
// declared ahead of it.
VRNUnicodeString Text(double value) { return FormatGeneral(value, kValueDigits); }
VRNUnicodeString Text(std::int64_t count) { return Concat(count); }
VRNUnicodeString Text(const VRNMathPoint& point) {
  return Concat('(', Text(point.x), ", ", Text(point.y), ", ", Text(point.z), ')');
}

void PutLine(std::string_view label, std::string_view text) {
  VRNUnicodeString line = Concat("    ", label, ':');
  // Pads after the colon so that the texts line up: "Volume" gets 16 spaces, "Area" 18, and both
  // texts start after 27 characters.
  line.append(kLabelWidth - label.size(), ' ');
  PutCharMsg(line += text);
}

template <class Value>
void PutValue(const Quantity& quantity, const std::optional<Value>& value) {
  if (value) PutLine(quantity.label, Concat(Text(*value), quantity.unit));
}

void PutPoint(const Quantity& quantity, const std::optional<VRNMathPoint>& point) {
  // Tested first, as a point with any NaN coordinate is shown by its fault and not by its numbers.
  if (point && IsStatedNoPoint(*point)) return PutLine(quantity.label, StatedPointFault(*point));
  PutValue(quantity, point);
}

// Lists a count of 0 too; a caller that does not want it has to test before the call.
void PutCount(const Quantity& quantity, const std::optional<std::int64_t>& count) {
  if (!count) return;
  const std::string_view fault = StatedCountFault(*count);
  PutLine(quantity.label, fault.empty() ? Text(*count) : VRNUnicodeString(fault));
}

void PutAmount(const Quantity& quantity, const std::optional<double>& amount) {
  if (amount && std::isnan(*amount)) return PutLine(quantity.label, StatedAmountFault(*amount));
  // An amount of 0 is left out. An absent one also differs from 0 and gets through, but PutValue
  // then prints nothing for it.
  if (amount != 0) PutValue(quantity, amount);
}

void PutBox(const VRNMathBox& box) {
  if (IsStatedNoPoint(box.min) || IsStatedNoPoint(box.max))
    return PutLine(kBox.label, StatedPointFault(box.min));
  if (!box.IsEmpty()) PutLine(kBox.label, Concat(Text(box.min), " to ", Text(box.max), kBox.unit));
}

void PutHeading(ValueOrigin origin, bool has_values) {
  PutCharMsg(Concat(origin == ValueOrigin::kMeasured ? "  Measured:" : "  Stated in the file:",
                    has_values ? "" : " nothing"));
}

// Needs a report, since the last line uses it unchecked; PutMsgCheckProperties returns early
// without one. A volume of 203 against a stated 200 is listed as off by 3, with 1.5 percent.
void PutDeviation(std::string_view subject, const Quantity& quantity, const Deviation& deviation) {
  const VRNUnicodeString tolerance = deviation.passed ? "" : ", out of tolerance";
  // A faulty statement has no measurable error, so it returns before SetLastMaxError and leaves
  // the largest error alone.
  if (!deviation.stated_fault.empty()) {
    PutLine(quantity.label, deviation.stated_fault);
    return;
  }
  // Reached, for example, when the measured value is NaN: the difference is then NaN as well and
  // there is no figure to print.
  if (!std::isfinite(deviation.amount) || !std::isfinite(deviation.percent)) {
    PutLine(quantity.label, Concat("off by an amount out of range", tolerance));
  } else {
    PutLine(quantity.label,
            Concat("off by ", FormatGeneral(deviation.amount, kDeviationDigits), quantity.unit,
                   " (", FormatGeneral(deviation.percent, kDeviationDigits), " %)", tolerance));
  }
  // Passed deviations are handed over too, not just those out of tolerance.
  StaticReport()->SetLastMaxError(quantity.label, subject, deviation.percent);
}

// A centroid measured of nothing, as of an assembly without children, is none.
void PutMeasuredAndStated(const std::optional<VRNMathPoint>& measured, const VRNMathPoint& stated) {
  PutLine("Measured centroid", measured ? Concat(Text(*measured), kCentroid.unit) : "none");
  PutLine("Stated centroid", IsStatedNoPoint(stated) ? VRNUnicodeString(StatedPointFault(stated))
                                                     : Concat(Text(stated), kCentroid.unit));
}

}  // namespace

void PutMsgVerdict(std::string_view kind, bool passed, std::string_view subject) {
  VRNReport* report = StaticReport();
  if (!report) return;
  report->PutCharMsg(Concat("  ", kind, " check of ", subject, passed ? ": passed" : ": FAILED"));
  report->UpdatePropertiesStatus(kind, passed);
  // A failure is also sent as a message of its own, whose parameters are the subject first and
  // then the kind.
  if (!passed) {
    PutMsgPars({VRNUnicodeString(subject), VRNUnicodeString(kind)}, "VRNStepMsg.ValidationFailed");
  }
}

void PutMsgGeometricProperties(ValueOrigin origin, const VRNDXGvp& properties) {
  PutHeading(origin, properties.IsInitialized());
  PutAmount(kVolume, properties.volume);
  PutAmount(kArea, properties.area);
  PutPoint(kCentroid, properties.centroid);
  PutAmount(kShellArea, properties.shell_area);
  PutPoint(kShellCentroid, properties.shell_centroid);
  PutAmount(kLength, properties.length);
  PutPoint(kWireCentroid, properties.wire_centroid);
}

void PutMsgGeometricPropertiesPartWithBoundingBox(ValueOrigin origin, const VRNDXGvp& properties) {
  PutMsgGeometricProperties(origin, properties);
  PutBox(properties.box);
}

void PutMsgTessellatedPropertiesWithBBox(ValueOrigin origin, const VRNDXTvp& properties) {
  PutHeading(origin, properties.IsInitialized());
  // A count of none is listed where the file states it.
  const bool stated = origin == ValueOrigin::kStated;
  // Only a measured 0 is dropped here. The markers for a faulty count are not 0, so they reach
  // PutCount and show their fault.
  if (properties.facets && (stated || *properties.facets != 0))
    PutCount(kFacets, properties.facets);
  PutAmount(kArea, properties.area);
  PutPoint(kCentroid, properties.centroid);
  if (properties.segments && (stated || *properties.segments != 0))
    PutCount(kSegments, properties.segments);
  PutAmount(kLength, properties.length);
  PutPoint(kWireCentroid, properties.wire_centroid);
  PutBox(properties.box);
}

// Unlike the overload that takes an origin, this one is for measured values only, and puts the
// product's name above the heading.
void PutMsgGeometricProperties(std::string_view name, const VRNDXGvp& properties, bool is_part) {
  PutCharMsg(Concat("\nGeometric validation properties of ", name));
  PutMsgGeometricProperties(ValueOrigin::kMeasured, properties);
  if (is_part) PutBox(properties.box);
}

void PutMsgCheckProperties(std::string_view subject, const Comparison& comparison,
                           std::string_view kind) {
  const ValidationStatus status = comparison.Status();
  // When nothing was compared there is no verdict either, so the report's status for this kind is
  // not touched.
  if (status == ValidationStatus::kNone || !StaticReport()) return;
  PutMsgVerdict(kind, status == ValidationStatus::kPassed, subject);
  // This order is the order of the lines, each centroid following the amount it belongs to.
  for (const Quantity* quantity : {&kFacets, &kSegments, &kVolume, &kArea, &kCentroid, &kShellArea,
                                   &kShellCentroid, &kLength, &kWireCentroid, &kBox}) {
    // The arrow binds tighter than the member access, so this reads the deviation that the
    // quantity points to. Values that were not compared are skipped.
    if (const auto& deviation = comparison.*quantity->deviation)
      PutDeviation(subject, *quantity, *deviation);
  }
}

// This object holds the measured values. The comparison does not depend on the report, so the
// status is returned even when nothing is written.
ValidationStatus VRNDXTvp::Compare(const VRNDXTvp& stated, std::string_view subject) const {
  const Comparison comparison = Equivalent(stated);
  PutMsgCheckProperties(subject, comparison, "TVP");
  return comparison.Status();
}

void PutMsgCheckProperties(std::string_view subject, const Deviation& deviation,
                           const VRNMathPoint& measured, const VRNMathPoint& stated) {
  // Wrapped in a Comparison with only its centroid set, so that the verdict, the deviation line
  // and the largest error are handled as in any other check. The default kind applies.
  PutMsgCheckProperties(subject, {.centroid = deviation});
  PutMeasuredAndStated(measured, stated);
}

void PutMsgCheckProperties(std::string_view subject, bool passed,
                           const AssemblyProperties& measured, const AssemblyProperties& stated) {
  // The outcome is the caller's; nothing is compared here, and the lines below only show the
  // values behind it.
  PutMsgVerdict("AVP", passed, subject);
  if (stated.children) {
    // Children that were not measured show as 0. Two found against three stated reads "2 found, 3
    // stated", and a faulty count puts its fault in place of the second part.
    PutLine("Children",
            Concat(measured.children.value_or(0), " found, ", StatedCountText(*stated.children)));
  }
  if (stated.centroid) PutMeasuredAndStated(measured.centroid, *stated.centroid);
}

}  // namespace pelorin
