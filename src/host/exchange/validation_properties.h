// Validation properties: what a file states about its geometry, and what the host measures to
// compare with it. Lengths are in mm. A value that is absent was not stated, or not measured.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "host/base/object.h"
#include "host/exchange/journal.h"
#include "host/math/transformation.h"

namespace pelorin {

namespace geometry {
struct Measures;
}

// What the report says of a value that the file states in no number: a count, or an amount, which
// is then carried as NaN.
constexpr std::string_view kStatedNoNumber = "the stated count is not a number";
constexpr std::string_view kStatedAmountNoNumber = "the stated value is not a number";

// An amount that a file states twice, or more, and not always the same. It is a NaN of its own,
// so it matches no value found either.
inline constexpr double kStatedAmountsDiffer =
    std::bit_cast<double>(std::uint64_t{0x7ff8'0000'0000'0d1f});
// What the report says of a stated amount that is NaN: that it is no number, or
// kStatedAmountsDiffer.
std::string_view StatedAmountFault(double stated);
// An amount, or one coordinate of a point, that the file states again: the same, or
// kStatedAmountsDiffer. A statement that is no number stays one.
double RestatedAmount(const std::optional<double>& before, double again);

// A point that a file states, but not in three numbers, such as (5.,'5',5.) or (5.,5.). It
// matches no point found.
constexpr VRNMathPoint kStatedNoPoint{std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::quiet_NaN()};
inline bool IsStatedNoPoint(const VRNMathPoint& point) {
  return std::isnan(point.x) || std::isnan(point.y) || std::isnan(point.z);
}
// Of a point that a file states twice, or more, and not always the same.
constexpr VRNMathPoint kStatedPointsDiffer{kStatedAmountsDiffer, kStatedAmountsDiffer,
                                           kStatedAmountsDiffer};
// What the report says of a stated point for which IsStatedNoPoint holds.
std::string_view StatedPointFault(const VRNMathPoint& stated);
VRNMathPoint RestatedPoint(const std::optional<VRNMathPoint>& before, const VRNMathPoint& again);

// A count that a file states but that is no count stands in the count's place as one of these,
// which no count that is read takes: it matches no count found.
constexpr int kCountNotANumber = std::numeric_limits<int>::min();
constexpr int kCountOutOfRange = kCountNotANumber + 1;
constexpr int kCountNotWhole = kCountNotANumber + 2;
// Of a count that a file states twice, or more, and not always the same.
constexpr int kCountsDiffer = kCountNotANumber + 3;

// The count that a file states as this number, never another one: kCountNotANumber for no number
// (a string, "$"), kCountOutOfRange below zero or beyond 64 bits, kCountNotWhole for 1.5.
std::int64_t StatedCountOf(std::optional<double> number);
// The same count where an int holds it: beyond, it is a number out of range.
int NarrowStatedCount(std::int64_t stated);
// A count that the file states again: the same count, or kCountsDiffer. Each statement is so
// compared with what is found, not the last alone.
template <class Count>
Count RestatedCount(const std::optional<Count>& before, Count again) {
  return !before || *before == again ? again : Count{kCountsDiffer};
}
// What is wrong with a stated count that is no count; empty for a count.
std::string_view StatedCountFault(std::int64_t stated);
// "3 stated", or what is wrong with it.
VRNUnicodeString StatedCountText(std::int64_t stated);

// How far a measured value is from the stated one.
struct Deviation {
  double amount = 0;   // a difference, or a distance
  double percent = 0;  // of the value; for a distance, of the size of the geometry
  bool passed = true;
  // What is wrong with a stated count that is no count; then it failed, by no amount.
  std::string_view stated_fault;
};

// A deviation for each value that was compared.
struct Comparison {
  std::optional<Deviation> facets;
  std::optional<Deviation> segments;
  std::optional<Deviation> volume;
  std::optional<Deviation> area;
  std::optional<Deviation> shell_area;
  std::optional<Deviation> length;
  std::optional<Deviation> centroid;
  std::optional<Deviation> shell_centroid;
  std::optional<Deviation> wire_centroid;
  std::optional<Deviation> box;

  // kNone when nothing was compared.
  ValidationStatus Status() const;
};

// Geometric validation properties.
struct VRNDXGvp {
  // Of solids.
  std::optional<double> volume;
  std::optional<double> area;
  std::optional<VRNMathPoint> centroid;
  // Of surfaces that belong to no solid.
  std::optional<double> shell_area;
  std::optional<VRNMathPoint> shell_centroid;
  // Of curves that belong to no face.
  std::optional<double> length;
  std::optional<VRNMathPoint> wire_centroid;
  VRNMathBox box;

  static VRNDXGvp Of(const geometry::Measures& measures);
  // A unit of volume at the point: what an occurrence adds to an assembly's notional centroid.
  static VRNDXGvp Notional(const VRNMathPoint& point) { return {.volume = 1, .centroid = point}; }

  // Whether it has any value, and whether any of its amounts is other than zero.
  bool IsInitialized() const { return *this != VRNDXGvp(); }
  bool HasGeometry() const;

  // Amounts add up, each centroid is weighted by its amount, and the box grows.
  VRNDXGvp& operator+=(const VRNDXGvp& other);
  // The properties of the same geometry at that placement. The box is that of the moved box.
  VRNDXGvp Moved(const VRNMathTransformation& placement) const;

  // Compares these measured values with every stated one but the box, within the tolerances of the
  // validation settings. It reports nothing: PutMsgCheckProperties does.
  Comparison Equivalent(const VRNDXGvp& stated) const;
  // The same for one centroid of this geometry.
  Deviation Equivalent(const VRNMathPoint& measured, const VRNMathPoint& stated) const;

  // The properties of the part that the host read or wrote last. Init forgets them, and their
  // status: the outcome of the host's own checks of that part's single bodies.
  static void InitLastGeometricProperties();
  static void SetLastGeometricProperties(const VRNDXGvp& properties);
  static const VRNDXGvp& GetLastGeometricProperties();
  static void UpdateLastPropertiesStatus(ValidationStatus status);
  static ValidationStatus LastPropertiesStatus();
  // Those of the mesh that the host read last, as exact geometry gives them: the volume and
  // centroid that its solid bodies enclose, its area and its box. For a mesh that is exact geometry
  // itself.
  static void SetLastMeshProperties(const VRNDXGvp& properties);
  static const VRNDXGvp& GetLastMeshProperties();

  bool operator==(const VRNDXGvp&) const = default;
};

// Tessellated validation properties.
struct VRNDXTvp {
  std::optional<std::int64_t> facets;
  std::optional<double> area;
  std::optional<VRNMathPoint> centroid;
  std::optional<std::int64_t> segments;
  std::optional<double> length;
  std::optional<VRNMathPoint> wire_centroid;
  VRNMathBox box;

  bool IsInitialized() const { return *this != VRNDXTvp(); }
  bool HasGeometry() const { return facets > 0 || segments > 0; }

  // Compares these measured values with every stated one. It reports nothing.
  Comparison Equivalent(const VRNDXTvp& stated) const;
  // The same, with the deviations written to the report: unless nothing is stated, the check
  // counts as "TVP". It is defined with the report's other lines.
  ValidationStatus Compare(const VRNDXTvp& stated, std::string_view subject) const;

  // The properties of the mesh that the host read last.
  static void SetLastTessellatedProperties(const VRNDXTvp& properties);
  static const VRNDXTvp& GetLastTessellatedProperties();

  bool operator==(const VRNDXTvp&) const = default;
};

// Assembly validation properties. A file may state either without the other.
struct AssemblyProperties {
  std::optional<int> children;
  std::optional<VRNMathPoint> centroid;  // of a notional point in each child
  double unit = 1;  // mm in the unit that the centroid was stated in, and that point chosen in
};

enum class ValidationProperty : std::uint8_t {
  kFacetCount = 7,
  kArea = 8,
  kSegmentCount = 9,
  kLength = 10,
  kCentroid = 11,
  kChildCount = 14,
  kWireCentroid = 15,
};

// What a file states for a node of a representation or, with a null node, for a product. Only S_OK
// means that the value is stated.
class VRNIExchangeValidationProperties : public virtual VRNBaseUnknown {
 public:
  virtual HRESULT GetValidationProperty(const void* node, ValidationProperty kind,
                                        VRNMathPoint& value) = 0;
  virtual HRESULT GetValidationProperty(const void* node, ValidationProperty kind,
                                        double& value) = 0;
  virtual HRESULT GetValidationProperty(const void* node, ValidationProperty kind, int& value) = 0;
  virtual HRESULT GetEntityName(const void* node, VRNUnicodeString& name) = 0;
};

}  // namespace pelorin
