#include "host/step/units.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/base/text.h"
#include "host/exchange/messages.h"
#include "host/math/plane.h"
#include "host/sdai/instance.h"
#include "host/sdai/unknown_items.h"
#include "host/step/si_prefixes.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

// Real files define a unit by two or three others at most; more than this is a cycle.
constexpr int kMaxUnitsInDefinition = 64;

// A unit that is built of lengths and angles alone: factor * mm^length * radian^angle.
struct Unit {
  double factor = 1;
  double length = 0;
  double angle = 0;

  UnitKind Kind() const {
    if (angle != 0) return angle == 1 && length == 0 ? UnitKind::kAngle : UnitKind::kOther;
    if (length == 1) return UnitKind::kLength;
    if (length == 2) return UnitKind::kArea;
    return length == 3 ? UnitKind::kVolume : UnitKind::kOther;
  }
};

// A prefix that cannot be read, whatever the file gives in its place, leaves the unit unread:
// without it, the unit would be read as some powers of ten off. Only "$" is no prefix.
std::optional<Unit> ReadSiUnit(const SdaiAppInstance& unit) {
  const std::optional<int> exponent = SiPrefixExponent(unit.GetAttr("PREFIX").AsEnumeration());
  if (!exponent || HoldsUnknownItem(unit, "PREFIX")) return std::nullopt;
  const std::string_view name = unit.GetAttr("NAME").AsEnumeration();
  if (name == "RADIAN") return Unit{.factor = std::pow(10.0, *exponent), .angle = 1};
  if (name != "METRE") return std::nullopt;
  // Some systems state an area or a volume as an SI unit of the name metre.
  const double power = unit.IsKindOf("VOLUME_UNIT") ? 3 : unit.IsKindOf("AREA_UNIT") ? 2 : 1;
  return Unit{.factor = std::pow(10.0, (*exponent + 3) * power), .length = power};
}

// From its third edition on, AP214 gives AREA_UNIT and VOLUME_UNIT the elements of a derived unit,
// in the place where its dictionary has their dimensions.
SdaiPrimitiveH ElementsOf(const SdaiAppInstance& unit) {
  return unit.IsKindOf("DERIVED_UNIT") ? unit.GetAttr("ELEMENTS") : unit.GetAttr("DIMENSIONS");
}

class UnitReader {
 public:
  std::optional<Unit> Read(const SdaiAppInstance* unit) {
    if (!unit || ++visited_ > kMaxUnitsInDefinition) return std::nullopt;
    const std::optional<Unit> result = unit->IsKindOf("SI_UNIT")         ? ReadSiUnit(*unit)
                                       : ElementsOf(*unit).IsAggregate() ? ReadDerived(*unit)
                                                                         : ReadConverted(*unit);
    return result && std::isnormal(result->factor) && result->factor > 0 ? result : std::nullopt;
  }

 private:
  std::optional<Unit> ReadConverted(const SdaiAppInstance& unit) {
    const SdaiPrimitiveH measure = unit.GetAttr("CONVERSION_FACTOR");
    // Older systems define the degree by an angle unit that has no name. A conversion-based unit
    // without its factor is no such unit: it cannot be read.
    if (!measure.IsSet() && unit.IsKindOf("PLANE_ANGLE_UNIT") &&
        !unit.IsKindOf("CONVERSION_BASED_UNIT")) {
      return Unit{.angle = 1};
    }
    std::optional<Unit> base = Read(measure.GetAttr("UNIT_COMPONENT").AsInstance());
    if (base) base->factor *= measure.GetAttr("VALUE_COMPONENT").AsReal().value_or(0);
    return base;
  }

  std::optional<Unit> ReadDerived(const SdaiAppInstance& unit) {
    Unit product;
    for (const SdaiPrimitiveH element : ElementsOf(unit).AsAggregate()) {
      const std::optional<Unit> base = Read(element.GetAttr("UNIT").AsInstance());
      const std::optional<double> exponent = element.GetAttr("EXPONENT").AsReal();
      if (!base || !exponent) return std::nullopt;
      product.factor *= std::pow(base->factor, *exponent);
      product.length += base->length * *exponent;
      product.angle += base->angle * *exponent;
    }
    return product;
  }

  int visited_ = 0;
};

// The factor of the first unit of that kind that the context assigns.
std::optional<double> AssignedFactor(const SdaiAppInstance* context, UnitKind kind) {
  for (const SdaiAppInstance* assigned : Attr(context, "UNITS").Instances()) {
    const std::optional<Unit> unit = UnitReader().Read(assigned);
    if (unit && unit->Kind() == kind) return unit->factor;
  }
  return std::nullopt;
}

// The name of an SI unit is an item, that of another unit a text. An item that the schema lacks,
// such as .DEGREE., still names the unit.
std::string NameOf(const SdaiAppInstance& unit) {
  const SdaiPrimitiveH name = unit.GetAttr("NAME");
  std::string_view item = name.AsEnumeration();
  if (item.empty()) item = UnknownItemOf(unit, "NAME");
  return std::string(Trim(item.empty() ? name.AsString().value_or("") : item));
}

// Whether the name is that of the degree or of the radian; nothing for another name.
std::optional<bool> NamesDegrees(std::string_view name) {
  constexpr std::array<std::string_view, 3> kDegrees = {"degree", "degrees", "deg"};
  constexpr std::array<std::string_view, 3> kRadians = {"radian", "radians", "rad"};
  const auto among = [name](const auto& names) {
    return std::ranges::any_of(names, [name](auto each) { return EqualsIgnoringCase(name, each); });
  };
  if (among(kDegrees)) return true;
  if (among(kRadians)) return false;
  return std::nullopt;
}

// By its type, its name or the measure that defines it, whether or not it can be read.
bool IsAngleUnit(const SdaiAppInstance& unit) {
  if (unit.IsKindOf("PLANE_ANGLE_UNIT") || NamesDegrees(NameOf(unit))) return true;
  const SdaiPrimitiveH factor = unit.GetAttr("CONVERSION_FACTOR");
  return IsKindOf(factor.AsInstance(), "PLANE_ANGLE_MEASURE_WITH_UNIT") ||
         factor.GetAttr("VALUE_COMPONENT").SelectTypeName() == "PLANE_ANGLE_MEASURE";
}

// Whether an assigned entry that is no angle unit by its type, name or measure may still be the
// context's angle unit: one that is missing, or one that cannot be read and whose kind nothing
// tells.
bool MayBeAngleUnit(const SdaiAppInstance* unit) {
  if (!unit) return true;
  if (UnitReader().Read(unit)) return false;
  constexpr std::array<std::string_view, 8> kOtherKinds = {
      "LENGTH_UNIT", "SOLID_ANGLE_UNIT", "AREA_UNIT",  "VOLUME_UNIT",
      "MASS_UNIT",   "TIME_UNIT",        "RATIO_UNIT", "THERMODYNAMIC_TEMPERATURE_UNIT"};
  if (std::ranges::any_of(kOtherKinds, [unit](auto kind) { return unit->IsKindOf(kind); }))
    return false;
  return !unit->IsKindOf("SI_UNIT") || NameOf(*unit).empty();
}

}  // namespace

double AssumedAngleUnit::Factor() const { return degrees ? VRNPI / 180 : 1; }

std::optional<AssumedAngleUnit> VRNSTEPToolsUnit::GetAssumedAngleUnit(
    const SdaiAppInstance* context) {
  if (AssignedFactor(context, UnitKind::kAngle)) return std::nullopt;
  for (const SdaiAppInstance* assigned : Attr(context, "UNITS").Instances()) {
    if (!assigned || !IsAngleUnit(*assigned)) continue;
    std::string name = NameOf(*assigned);
    const std::optional<bool> degrees = NamesDegrees(name);
    if (!degrees) return AssumedAngleUnit{};
    return AssumedAngleUnit{.degrees = *degrees, .name = std::move(name)};
  }
  // An entry that cannot be read at all, such as one short of its parameters or a reference to
  // nothing, may have been the angle unit: the radian is assumed, and said.
  const SdaiPrimitiveH units = Attr(context, "UNITS");
  if (!units.IsAggregate()) return std::nullopt;
  for (const SdaiPrimitiveH assigned : units.AsAggregate()) {
    if (MayBeAngleUnit(assigned.AsInstance())) return AssumedAngleUnit{};
  }
  return std::nullopt;
}

bool VRNSTEPToolsUnit::AssignsLengthUnit(const SdaiAppInstance* context) {
  return AssignedFactor(context, UnitKind::kLength).has_value();
}

std::optional<UnitFactors> VRNSTEPToolsUnit::GetUnitOfContext(const SdaiAppInstance* context) {
  std::optional<double> angle = AssignedFactor(context, UnitKind::kAngle);
  if (!angle) {
    if (const std::optional<AssumedAngleUnit> assumed = GetAssumedAngleUnit(context))
      angle = assumed->Factor();
  }
  const std::optional<double> length = AssignedFactor(context, UnitKind::kLength);
  if (!angle && !length) return std::nullopt;
  return UnitFactors{.angle = angle.value_or(1), .length = length.value_or(1)};
}

std::optional<Quantity> VRNSTEPToolsUnit::ReadSdaiMeasureWithUnit(const SdaiAppInstance* measure) {
  if (!measure) return std::nullopt;
  const std::optional<double> value = measure->GetAttr("VALUE_COMPONENT").AsReal();
  const Unit unit =
      UnitReader().Read(measure->GetAttr("UNIT_COMPONENT").AsInstance()).value_or(Unit());
  // A measure whose unit says what it measures is stated even where its value is no number.
  if (!value && unit.Kind() != UnitKind::kOther)
    return Quantity{Quantity::kStatedNoNumber, unit.Kind()};
  if (!value) return std::nullopt;
  if (unit.Kind() == UnitKind::kOther) return Quantity{.value = *value};
  if (!std::isfinite(*value * unit.factor)) return std::nullopt;
  return Quantity{.value = *value * unit.factor, .kind = unit.Kind()};
}

std::optional<double> VRNSTEPToolsUnit::GetUncertaintyOfContext(const SdaiAppInstance* context) {
  for (const SdaiAppInstance* measure : Attr(context, "UNCERTAINTY").Instances()) {
    const std::optional<Quantity> uncertainty = ReadSdaiMeasureWithUnit(measure);
    if (uncertainty && uncertainty->kind == UnitKind::kLength && uncertainty->value > 0) {
      return uncertainty->value;
    }
  }
  return std::nullopt;
}

UnitFactors UnitsOfRepresentation(const SdaiAppInstance* representation) {
  return VRNSTEPToolsUnit::GetUnitOfContext(Attr(representation, "CONTEXT_OF_ITEMS").AsInstance())
      .value_or(UnitFactors());
}

void SayAssumedAngleUnit(const SdaiAppInstance& representation) {
  const std::optional<AssumedAngleUnit> assumed = VRNSTEPToolsUnit::GetAssumedAngleUnit(
      representation.GetAttr("CONTEXT_OF_ITEMS").AsInstance());
  if (!assumed) return;
  const VRNUnicodeString label = representation.GetInstanceLabel();
  if (assumed->name.empty())
    return PutMsgOfInstance(representation, {label}, "VRNStepMsg.Imp.NoAngleUnit");
  PutMsgOfInstance(
      representation,
      {label, assumed->degrees ? "degrees" : "radians", VRNUnicodeString(assumed->name)},
      "VRNStepMsg.Imp.AngleUnitByName");
}

double MillimetresPerOutputUnit() { return 1 / VRNStepTools::GetConvertionFactor(); }

}  // namespace pelorin
