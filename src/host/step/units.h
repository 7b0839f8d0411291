// The units of a model, as factors that give millimetres and radians.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace pelorin {

class SdaiAppInstance;

// A value of the file times its factor is in radians or in mm.
struct UnitFactors {
  double angle = 1;
  double length = 1;

  bool operator==(const UnitFactors&) const = default;
};

enum class UnitKind : std::uint8_t { kOther, kLength, kArea, kVolume, kAngle };

// In mm, mm², mm³ or radians; as it stands in the file when the kind is kOther.
struct Quantity {
  // The value of a measure that the file states, but in no number, such as a string or "$".
  static constexpr double kStatedNoNumber = std::numeric_limits<double>::quiet_NaN();

  double value = 0;
  UnitKind kind = UnitKind::kOther;
};

// A plane-angle unit that a context assigns but that cannot be read, such as a degree whose
// conversion factor is no number, and the unit that is taken in its place: the degree or the
// radian that its name gives, else the radian.
struct AssumedAngleUnit {
  bool degrees = false;
  std::string name;  // as the file gives it, where it says which; empty where it does not

  double Factor() const;
};

// Every operation takes null, or an instance of the wrong kind, and then gives nothing.
struct VRNSTEPToolsUnit {
  // Nothing when the context assigns neither unit; one that it does not assign keeps the factor 1.
  // An angle unit that cannot be read is the one assumed for it.
  static std::optional<UnitFactors> GetUnitOfContext(const SdaiAppInstance* context);
  static bool AssignsLengthUnit(const SdaiAppInstance* context);
  // Nothing when the context's angle unit can be read, or it assigns none.
  static std::optional<AssumedAngleUnit> GetAssumedAngleUnit(const SdaiAppInstance* context);
  // Of a MEASURE_WITH_UNIT, whose unit may be an SI unit, conversion-based or derived. One whose
  // value is no number is Quantity::kStatedNoNumber, where the unit says what it measures.
  static std::optional<Quantity> ReadSdaiMeasureWithUnit(const SdaiAppInstance* measure);
  // The distance in mm below which the context takes points to be the same.
  static std::optional<double> GetUncertaintyOfContext(const SdaiAppInstance* context);
};

// Those of the representation's context; millimetres and radians when it states none.
UnitFactors UnitsOfRepresentation(const SdaiAppInstance* representation);

// Warns, naming the representation, of the angle unit that is assumed where its context's cannot
// be read; says nothing otherwise.
void SayAssumedAngleUnit(const SdaiAppInstance& representation);

// Divide a length in mm by this to write it. Multiplying by the inverse would let values drift
// from one conversion to the next.
double MillimetresPerOutputUnit();

}  // namespace pelorin
