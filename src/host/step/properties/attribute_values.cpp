/*
 * Turns representation items into attributes and back. Reading tells texts, truth values, counts,
 * reals and measures apart; a measure's unit is reduced to one SI unit with a prefix, scale and
 * power, and a table of magnitudes then gives the conversion. Writing goes by the attribute's type
 * and uses the same table, so both directions share one set of factors. A writer that cannot
 * express the value gives null, and the value then goes out unchanged as a descriptive item.
 */
#include "host/step/properties/attribute_values.h"

#include <algorithm>
#include <cmath>

#include "host/sdai/dictionary.h"
#include "host/sdai/unknown_items.h"
#include "host/step/properties/property_writers.h"
#include "host/step/si_prefixes.h"

namespace pelorin {
namespace {

// Fewer than a real holds, so that a change of unit and back gives the same text.
constexpr int kDigits = 15;
// Real files define a unit by two or three others at most; more than this is a cycle.
constexpr int kMaxUnitDepth = 8;

// One kind of quantity. The defaults serve the rows that name neither an entity nor a measure
// type.
struct Magnitude {
  std::string_view type;
  std::string_view unit;     // as an attribute names it, after its prefix
  std::string_view si_name;  // raised to `power`
  std::string_view entity = "SI_UNIT";
  std::string_view measure = "NUMERIC_MEASURE";
  double power = 1;
  // For a mass it is 3: the SI name is GRAM but values are in kilograms, so Factor(0) is 10^-3 and
  // 500 GRAM reads as 0.5. The power counts too: MILLI on an area gives 10^(-3 * 2).
  int base_exponent = 0;  // of the prefix that a value is in

  // Takes a number in the SI unit with that prefix to the attribute's value.
  double Factor(int exponent) const { return std::pow(10.0, (exponent - base_exponent) * power); }
};

// Rows fill the fields in the order of their declaration. Reading finds a row by SI name and
// power, writing by type, and the first match wins, so both keys must stay unique: METRE is there
// with the powers 1, 2 and 3.
constexpr Magnitude kMagnitudes[] = {
    {"length", "metre", "METRE", "LENGTH_UNIT+SI_UNIT", "LENGTH_MEASURE"},
    {"area", "square metre", "METRE", "LENGTH_UNIT+SI_UNIT", "AREA_MEASURE", 2},
    {"volume", "cubic metre", "METRE", "LENGTH_UNIT+SI_UNIT", "VOLUME_MEASURE", 3},
    {"mass", "gram", "GRAM", "MASS_UNIT+SI_UNIT", "MASS_MEASURE", 1, 3},
    {"angle", "radian", "RADIAN", "PLANE_ANGLE_UNIT+SI_UNIT", "PLANE_ANGLE_MEASURE"},
    {"time", "second", "SECOND", "SI_UNIT+TIME_UNIT", "TIME_MEASURE"},
    {"courant", "ampere", "AMPERE"},
    {"temprtre", "kelvin", "KELVIN"},
    {"mole", "mole", "MOLE"},
    {"lumen", "candela", "CANDELA"},
    {"force", "newton", "NEWTON"},
    {"pressure", "pascal", "PASCAL"},
    {"energy", "joule", "JOULE"},
    {"power", "watt", "WATT"},
    {"voltage", "volt", "VOLT"},
    {"resistance", "ohm", "OHM"},
    {"magneticflux", "weber", "WEBER"},
    {"magneticfluxdensity", "tesla", "TESLA"},
};

template <class Test>
const Magnitude* FindMagnitude(Test test) {
  const Magnitude* found = std::ranges::find_if(kMagnitudes, test);
  return found == std::end(kMagnitudes) ? nullptr : found;
}

// A unit as (scale * prefix * SI unit) ^ power.
struct ReducedUnit {
  std::string_view si_name;
  std::string_view prefix;
  double power = 1;
  double scale = 1;
};

// Nothing for a unit that is built of several, or of none, or of one whose prefix cannot be read.
std::optional<ReducedUnit> Reduce(SdaiPrimitiveH unit, int depth = 0) {
  // The depth test ends the recursion when units define each other in a circle; the result is then
  // nothing, as for a unit that is no instance.
  if (!unit.AsInstance() || depth > kMaxUnitDepth) return std::nullopt;
  if (unit.IsKindOf("SI_UNIT")) {
    if (HoldsUnknownItem(*unit.AsInstance(), "PREFIX")) return std::nullopt;
    return ReducedUnit{unit.GetAttr("NAME").AsEnumeration(),
                       unit.GetAttr("PREFIX").AsEnumeration()};
  }
  if (const SdaiAggrInstance elements = unit.GetAttr("ELEMENTS").AsAggregate();
      elements.size() == 1) {
    std::optional<ReducedUnit> base = Reduce(elements[0].GetAttr("UNIT"), depth + 1);
    // Powers multiply: an inch in an element with exponent 2 has power 2 and keeps its scale of
    // 25.4. A missing exponent gives power 0, which no magnitude has, so the measure stays as it
    // stands.
    if (base) base->power *= elements[0].GetAttr("EXPONENT").AsReal().value_or(0);
    return base;
  }
  const SdaiPrimitiveH factor = unit.GetAttr("CONVERSION_FACTOR");
  std::optional<ReducedUnit> base = Reduce(factor.GetAttr("UNIT_COMPONENT"), depth + 1);
  // The scale stands inside the power, so the root of the factor is taken. For 0.001 of a cubic
  // metre the power is 3 and the scale 0.1, which ReadMeasure raises to 3 again to get 0.001.
  if (base)
    base->scale *=
        std::pow(factor.GetAttr("VALUE_COMPONENT").AsReal().value_or(0), 1 / base->power);
  return base;
}

// Nothing for an SI unit whose prefix cannot be read, which is no unit that can be named.
std::optional<VRNUnicodeString> NamedUnitText(SdaiPrimitiveH unit) {
  const SdaiPrimitiveH name = unit.GetAttr("NAME");
  if (name.AsString()) return name.Text();
  if (unit.AsInstance() && HoldsUnknownItem(*unit.AsInstance(), "PREFIX")) return std::nullopt;
  return ToLower(Concat(unit.GetAttr("PREFIX").AsEnumeration(), name.AsEnumeration()));
}

// "INCH", or "kilogram*metre^-3".
VRNUnicodeString UnitText(SdaiPrimitiveH unit) {
  VRNUnicodeString text;
  for (const SdaiPrimitiveH element : unit.GetAttr("ELEMENTS").AsAggregate()) {
    const std::optional<VRNUnicodeString> named = NamedUnitText(element.GetAttr("UNIT"));
    if (!named) return {};
    text += Concat(text.empty() ? "" : "*", *named);
    const double exponent = element.GetAttr("EXPONENT").AsReal().value_or(1);
    if (exponent != 1) text += Concat('^', exponent);
  }
  // A unit that is both a named and a derived one goes by its own name, not by its elements.
  return text.empty() || unit.IsKindOf("NAMED_UNIT") ? NamedUnitText(unit).value_or("") : text;
}

VRNDXProperty Plain(const VRNUnicodeString& value, std::string_view type) {
  return {.value = value, .type = VRNUnicodeString(type), .value_text = value};
}

VRNDXProperty ReadMeasure(double number, SdaiPrimitiveH unit) {
  VRNDXProperty measure{
      .value = RealToText(number), .type = UnitText(unit), .unit = UnitText(unit)};
  if (measure.unit.empty()) return Plain(measure.value, kRealAttribute);
  // A unit that does not reduce becomes the default one, whose empty SI name is in no row.
  const ReducedUnit reduced = Reduce(unit).value_or(ReducedUnit());
  const Magnitude* magnitude = FindMagnitude([&](const Magnitude& row) {
    return row.si_name == reduced.si_name && row.power == reduced.power;
  });
  if (magnitude) {
    const double value = number * std::pow(reduced.scale, reduced.power) *
                         magnitude->Factor(SiPrefixExponent(reduced.prefix).value_or(0));
    measure.value = FormatGeneral(value, kDigits);
    measure.type = magnitude->type;
    // PrefixOf takes this text apart when writing, so the prefix must stand straight before the
    // magnitude's unit in both. With a scale other than 1 the unit keeps its own name, as an SI
    // name would state a different unit.
    if (reduced.scale == 1) measure.unit = Concat(ToLower(reduced.prefix), magnitude->unit);
  }
  measure.value_text = Concat(RealToText(number), ' ', measure.unit);
  return measure;
}

// Looks for a truth value, then a text, then a number. The unit is tested before the count, so a
// number that has a unit is read as a measure.
std::optional<VRNDXProperty> ReadValue(const SdaiAppInstance& item) {
  if (item.IsKindOf("DESCRIPTIVE_REPRESENTATION_ITEM")) {
    // A schema without truth values spells them out.
    const VRNUnicodeString text = item.GetAttr("DESCRIPTION").Text();
    // Where the schema has the boolean item, WriteBoolean uses it, so "TRUE" in a descriptive item
    // is then an ordinary text.
    const bool is_truth = (text == "TRUE" || text == "FALSE") &&
                          !item.Model()->GetEntityDefinition("BOOLEAN_REPRESENTATION_ITEM");
    return is_truth ? Plain(ToLower(text), kBooleanAttribute) : Plain(text, kTextAttribute);
  }
  const SdaiPrimitiveH value = item.GetAttr(
      item.TestAttr("THE_VALUE") ? SdaiString("THE_VALUE") : SdaiString("VALUE_COMPONENT"));
  if (const auto truth = value.AsBoolean())
    return Plain(*truth ? "true" : "false", kBooleanAttribute);
  if (value.AsString()) return Plain(value.Text(), kTextAttribute);
  const std::optional<double> number = value.AsReal();
  if (!number) return std::nullopt;
  if (item.TestAttr("UNIT_COMPONENT")) return ReadMeasure(*number, item.GetAttr("UNIT_COMPONENT"));
  const bool is_count =
      item.IsKindOf("INTEGER_REPRESENTATION_ITEM") || value.SelectTypeName() == "COUNT_MEASURE";
  // A count of 12 becomes the integer "12". One that is not whole, such as 12.5, becomes a real
  // and keeps its fraction.
  if (is_count && *number == std::trunc(*number))
    return Plain(FormatFixed(*number, 0), kIntegerAttribute);
  return Plain(RealToText(*number), kRealAttribute);
}

SdaiAppInstance* WriteMeasureItem(SdaiModel& model, std::string_view name, const SdaiValue& value,
                                  const SdaiAppInstance* unit) {
  return Make(model, "MEASURE_REPRESENTATION_ITEM")
      .Set("NAME", name)
      .Set("VALUE_COMPONENT", value)
      .Set("UNIT_COMPONENT", unit);
}

// The prefix that the source gave the unit or, for a unit of another system, that of the value.
VRNUnicodeString PrefixOf(const VRNDXProperty& attribute, const Magnitude& magnitude) {
  // "millimetre" without "metre" leaves MILLI. The rest counts only if it is an SI prefix, since
  // other units may end in the same letters.
  if (attribute.unit.ends_with(magnitude.unit)) {
    VRNUnicodeString prefix =
        ToUpper(attribute.unit.substr(0, attribute.unit.size() - magnitude.unit.size()));
    if (SiPrefixExponent(prefix)) return prefix;
  }
  return magnitude.base_exponent == 0 ? "" : "KILO";
}

SdaiAppInstance* WriteSiMeasure(SdaiModel& model, const VRNDXProperty& attribute,
                                const Magnitude& magnitude, double value) {
  const VRNUnicodeString prefix = PrefixOf(attribute, magnitude);
  // Rounding through text drops the noise of the division, so 25.400000000000002 is written as
  // 25.4. The prefix may be empty here, so SiPrefixExponent must have an exponent for that as
  // well.
  const std::optional<double> number =
      ParseReal(FormatGeneral(value / magnitude.Factor(*SiPrefixExponent(prefix)), kDigits));
  // Tested before the first Make, so that a refused value leaves no stray unit in the model. The
  // quotient can overflow even though the value was finite.
  if (!number || !std::isfinite(*number)) return nullptr;
  const SdaiBuilder base = Make(model, magnitude.entity).Set("NAME", SdaiEnum(magnitude.si_name));
  if (!prefix.empty()) base.Set("PREFIX", SdaiEnum(prefix));
  const SdaiAppInstance* unit = base;
  if (magnitude.power != 1) unit = CreateSdaiDerivedUnit(model, base, magnitude.power);
  return WriteMeasureItem(model, attribute.name, Typed(magnitude.measure, *number), unit);
}

// Its unit is a mere name.
SdaiAppInstance* WriteOtherMeasure(SdaiModel& model, const VRNDXProperty& attribute, double value) {
  const SdaiBuilder dimensions = Make(model, "DIMENSIONAL_EXPONENTS");
  for (const SdaiAttr* exponent : dimensions->Entity().Attributes())
    dimensions.Set(exponent->name, 0.0);
  // The type is the unit's text from ReadMeasure, such as "kilogram*metre^-3", so the next reading
  // gives the same type again.
  const SdaiAppInstance* unit = Make(model, "CONTEXT_DEPENDENT_UNIT")
                                    .Set("DIMENSIONS", dimensions)
                                    .Set("NAME", attribute.type);
  return WriteMeasureItem(model, attribute.name, Typed("CONTEXT_DEPENDENT_MEASURE", value), unit);
}

// The fallback is a NUMERIC_MEASURE because ReadValue would take a whole number in a COUNT_MEASURE
// for an integer.
SdaiAppInstance* WriteReal(SdaiModel& model, std::string_view name, double value) {
  if (const SdaiBuilder item = TryMake(model, "REAL_REPRESENTATION_ITEM"))
    return item.Set("NAME", name).Set("THE_VALUE", value);
  return Make(model, "VALUE_REPRESENTATION_ITEM")
      .Set("NAME", name)
      .Set("VALUE_COMPONENT", Typed("NUMERIC_MEASURE", value));
}

// Takes true, false, 1 and 0 in any case; other words give null. The fallback is in capitals
// because ReadValue knows no other spelling.
SdaiAppInstance* WriteBoolean(SdaiModel& model, const VRNDXProperty& attribute) {
  const VRNUnicodeString word = ToLower(attribute.value);
  const bool truth = word == "true" || word == "1";
  if (!truth && word != "false" && word != "0") return nullptr;
  if (const SdaiBuilder item = TryMake(model, "BOOLEAN_REPRESENTATION_ITEM"))
    return item.Set("NAME", attribute.name).Set("THE_VALUE", truth);
  return CreateSdaiDescriptiveRepresentationItem(model, attribute.name, truth ? "TRUE" : "FALSE");
}

// Null when the value is to be a text.
SdaiAppInstance* WriteTyped(SdaiModel& model, const VRNDXProperty& attribute) {
  if (attribute.type.empty() || attribute.type == kTextAttribute) return nullptr;
  if (attribute.type == kBooleanAttribute) return WriteBoolean(model, attribute);
  if (attribute.type == kIntegerAttribute) {
    const std::optional<long long> count = ParseInteger(attribute.value);
    return count ? CreateSdaiIntegerRepresentationItem(model, attribute.name, *count) : nullptr;
  }
  const std::optional<double> value = ParseReal(attribute.value);
  if (!value || !std::isfinite(*value)) return nullptr;
  if (attribute.type == kRealAttribute) return WriteReal(model, attribute.name, *value);
  const Magnitude* magnitude =
      FindMagnitude([&](const Magnitude& row) { return row.type == attribute.type; });
  return magnitude ? WriteSiMeasure(model, attribute, *magnitude, *value)
                   : WriteOtherMeasure(model, attribute, *value);
}

}  // namespace

std::optional<VRNDXProperty> ReadAttributeValue(const SdaiAppInstance& item) {
  std::optional<VRNDXProperty> attribute = ReadValue(item);
  if (attribute) attribute->name = item.GetAttr("NAME").Text();
  return attribute;
}

// The fallback keeps the text but loses the type: "abc" given as an integer is read back as a
// string.
SdaiAppInstance* WriteAttributeValue(SdaiModel& model, const VRNDXProperty& attribute) {
  SdaiAppInstance* item = WriteTyped(model, attribute);
  return item ? item
              : CreateSdaiDescriptiveRepresentationItem(model, attribute.name, attribute.value);
}

}  // namespace pelorin
