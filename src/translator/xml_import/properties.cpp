/*
 * Reads owners, dates, user attributes and assembly validation values from XML nodes. Property
 * values are first gathered from their assignments, then filtered by type or name, and each is
 * turned into a number with a magnitude, a plain text or a joined list. Two validation readers
 * fold repeated statements into one result, so that a later statement is weighed against what came
 * before. Absent data mostly comes back as an empty optional or list, which callers turn into
 * result codes.
 */
#include "translator/xml_import/properties.h"

#include <array>
#include <cmath>

#include "host/exchange/messages.h"
#include "host/exchange/validation_properties.h"
#include "translator/xml_import/values.h"

namespace pelorin {
namespace {

constexpr std::string_view kAssemblyValidation = "assembly validation property";

// Says how a unit is reported: the magnitude's name, the prefix its values are converted to, and
// the exponent that the prefix ratio is raised to.
struct Magnitude {
  std::string_view type;
  std::string_view reference_prefix = "SI system";  // empty when the value is not converted
  int power = 1;
};

// Looked up by unit name without its prefix. Mass is converted to "kilo", so a value in kilograms
// keeps its number. The last three entries have an empty reference prefix, which leaves the text
// as it was written.
const std::unordered_map<std::string_view, Magnitude> kMagnitudeOfUnit = {
    {"metre", {"length"}},
    {"gram", {"mass", "kilo"}},
    {"second", {"time"}},
    {"ampere", {"courant"}},
    {"kelvin", {"temprtre"}},
    {"mole", {"mole"}},
    {"candela", {"lumen"}},
    {"cubic metre", {"volume", "SI system", 3}},
    {"square metre", {"area", "SI system", 2}},
    {"newton", {"force"}},
    {"pascal", {"pressure"}},
    {"joule", {"energy"}},
    {"watt", {"power"}},
    {"volt", {"voltage"}},
    {"ohm", {"resistance"}},
    {"weber", {"magneticflux"}},
    {"tesla", {"magneticfluxdensity"}},
    {"radian", {"angle"}},
    {"integer representation", {"integer", ""}},
    {"boolean representation", {"boolean", ""}},
    {"real representation", {"real", ""}},
};

// Flattens the values of several assignments into one list in file order; the pointers refer to
// nodes owned by the tree.
VRNStepXMLNode::Nodes PropertyValuesOf(const VRNStepXMLNode& node) {
  VRNStepXMLNode::Nodes values;
  for (const VRNStepXMLNode* assignment : node.GetChildren("PropertyValueAssignment")) {
    const auto& assigned = (*assignment / "AssignedPropertyValues").GetChildren("PropertyValue");
    values.insert(values.end(), assigned.begin(), assigned.end());
  }
  return values;
}

std::string_view PropertyTypeOf(const VRNStepXMLNode& value) {
  return (value / "PropertyDefinition").GetAttribute("PropertyType");
}

VRNDXProperty ExtractStringValueProperty(const VRNStepXMLNode& node) {
  const std::string_view text = node.GetAttribute("ValueComponent");
  PutUnicodeMessage(Concat("VRNStepXMLProduct::_ExtractStringValueProperty Value:", text),
                    Severity::kInformation);
  return {.value = VRNUnicodeString(text), .type = "string"};
}

std::optional<VRNDXProperty> ExtractNumericValueProperty(const VRNStepXMLNode& node) {
  constexpr int kDigits = 16;
  const VRNStepXMLNode& unit = node / "Unit";
  const std::string_view text = node.GetAttribute("ValueComponent");
  const std::optional<double> number = ParseReal(text);
  // No result means "not a quantity", and ExtractSingleValue then falls back to plain text. A
  // number without a unit is therefore text too.
  if (!unit || !number) return std::nullopt;

  VRNDXProperty property{.value = VRNUnicodeString(text)};
  // Serves units that the table does not list: prefix "milli" and name "bar" give "millibar" for
  // both fields. A listed unit replaces the type below.
  property.type = property.unit = Concat(unit.GetAttribute("Prefix"), unit.GetAttribute("Name"));
  if (const auto known = kMagnitudeOfUnit.find(unit.GetAttribute("Name"));
      known != kMagnitudeOfUnit.end()) {
    const auto [type, prefix, power] = known->second;
    // The prefix belongs to the length and not to the area or volume, so its ratio is raised to
    // the power: 0.001 becomes 0.000001 for a square metre and 0.000000001 for a cubic metre.
    const double scale = std::pow(UnitScale(PrefixOf(unit), prefix), power);
    property.type = type;
    if (!prefix.empty()) property.value = FormatGeneral(*number * scale, kDigits);
  }
  // Built last, from the converted value and the final type: 5 kilograms read "5 mass".
  property.value_text = Concat(property.value, ' ', property.type);
  return property;
}

VRNDXProperty ExtractSingleValue(const VRNStepXMLNode& node) {
  const std::optional<VRNDXProperty> numeric = ExtractNumericValueProperty(node);
  return numeric ? *numeric : ExtractStringValueProperty(node);
}

// The values that are like the first, joined into one text.
std::optional<VRNDXProperty> ExtractMultiValuedProperty(const VRNStepXMLNode& node) {
  const VRNStepXMLNode::Nodes& members = (node / "Values").GetChildren("PropertyValue");
  if (members.empty()) return std::nullopt;
  // An empty text in the first value sets no condition, so anything fits it.
  const auto fits = [](std::string_view text, std::string_view first) {
    return first.empty() || text == first;
  };
  const auto join = [](VRNUnicodeString& list, std::string_view text) {
    // Puts a separator only between entries: "1" and "2" give "1;2".
    list.append(list.empty() ? "" : ";").append(text);
  };
  std::optional<VRNDXProperty> first;
  VRNDXProperty joined{.type = "string"};
  for (const VRNStepXMLNode* member : members) {
    const VRNDXProperty value = ExtractSingleValue(*member);
    // The first member sets the type and unit for the rest and always fits itself. Members that
    // differ are left out with a message, and the joined result is typed as a string even when its
    // members are numbers.
    if (!first) first = value;
    if (fits(member->GetType(), members.front()->GetType()) && fits(value.type, first->type) &&
        fits(value.unit, first->unit)) {
      join(joined.value, value.value);
      join(joined.value_text, value.value_text);
    } else {
      PutUnicodeMessage(
          "VRNStepXMLProduct::_ExtractMultiValuedProperty not same ype, magnitude or unit",
          Severity::kInformation);
    }
  }
  return joined;
}

}  // namespace

HRESULT ReadOwners(const VRNStepXMLNode& node, NamedTexts& owners) {
  const auto add = [&](const char* key, std::string_view value) {
    // Empty parts are skipped, so an owner adds between zero and three entries, and several owners
    // repeat the same keys.
    if (!value.empty()) owners.push_back({key, VRNUnicodeString(value)});
  };
  for (const VRNStepXMLNode* assignment :
       node.GetMembers("OOPIOAContainer", "OrganizationOrPersonInOrganizationAssignment")) {
    if (assignment->GetAttribute("Role") != "Owner") continue;
    const VRNStepXMLNode& owner = *assignment / "AssignedPersonOrOrganization";
    add("ROLE", owner.GetAttribute("PersonRole"));
    add("PERSON", (owner / "AssociatedPerson").GetAttribute("LastName"));
    add("ORGANIZATION", (owner / "AssociatedOrganization").GetAttribute("Id"));
  }
  return S_OK;
}

std::optional<std::string_view> ReadUpdateDate(const VRNStepXMLNode& node) {
  for (const VRNStepXMLNode* assignment : node.GetMembers("DTAContainer", "DateTimeAssignment")) {
    const std::string_view date = assignment->GetAttribute("AssignedDate");
    // The first "update" assignment with a date wins; one with an empty date does not end the
    // search.
    if (assignment->GetAttribute("Role") == "update" && !date.empty()) return date;
  }
  return std::nullopt;
}

HRESULT ReadUpdateDate(const VRNStepXMLNode& node, VRNUnicodeString& date) {
  const std::optional<std::string_view> stated = ReadUpdateDate(node);
  // Without a stated date the caller's text is left untouched.
  if (stated) date = *stated;
  return stated ? S_OK : E_FAIL;
}

UserProperties ReadUserAttributes(const VRNStepXMLNode& view) {
  UserProperties properties;
  for (const VRNStepXMLNode* value : PropertyValuesOf(view)) {
    const std::string_view type = PropertyTypeOf(*value);
    const bool is_attribute = type == "user defined attribute" ||
                              type == "customized PDM property" || type == "system property";
    if (!is_attribute || value->GetAttribute("Name").empty()) continue;
    const std::optional<VRNDXProperty> list = ExtractMultiValuedProperty(*value);
    // A value with members under "Values" is read as a list, and only without them as a single
    // value.
    properties.push_back(list ? *list : ExtractSingleValue(*value));
    // Set here because the extracting functions leave the name empty.
    properties.back().name = value->GetAttribute("Name");
  }
  return properties;
}

NamedTexts ReadPropertyTexts(const VRNStepXMLNode& node) {
  NamedTexts texts;
  for (const VRNStepXMLNode* value : PropertyValuesOf(node)) {
    std::string_view name = value->GetAttribute("PropertyDefinitionString");
    // The definition's identifier serves only when the value carries no name text of its own. An
    // entry that still lacks a name or text is dropped below.
    if (name.empty()) name = (*value / "PropertyDefinition").GetAttribute("Id");
    const std::string_view text = value->GetAttribute("ValueComponent");
    if (name.empty() || text.empty()) continue;
    texts.push_back({VRNUnicodeString(name), VRNUnicodeString(text)});
  }
  return texts;
}

std::optional<int> ReadChildCount(const VRNStepXMLNode& view) {
  std::optional<int> count;
  for (const VRNStepXMLNode* value : PropertyValuesOf(view)) {
    if (value->GetAttribute("Name") != "number of children") continue;
    if (PropertyTypeOf(*value) != kAssemblyValidation) continue;
    // A text that is not a number is passed on as an empty result and not skipped, so an
    // unreadable statement still takes part in the comparison.
    count = RestatedCount(
        count, NarrowStatedCount(StatedCountOf(ParseReal(value->GetAttribute("ValueComponent")))));
  }
  return count;
}

namespace {

// Each statement of it: one that is not three numbers is kStatedNoPoint.
VRNMathPoint ReadCentrePoint(const VRNStepXMLNode& view, const VRNStepXMLNode& property) {
  // The notional point is at (10, 10, 10) in whichever unit the view has.
  constexpr VRNMathPoint kNotional{10, 10, 10};
  const std::string_view coordinates = (property / "CentrePoint").GetAttribute("Coordinates");
  std::array<double, 3> c{};
  // ReadNumbers fills three places, and the count of pieces refuses a longer text, so "1 2 3 4" is
  // not taken for a point.
  if (!ReadNumbers(coordinates, c) || Split(coordinates, " \t\r\n").size() != c.size())
    return kStatedNoPoint;
  // The property's own unit comes first and millimetres stand in for none. The point is then
  // brought into the view's unit, where the notional point is defined.
  const auto own_unit = LengthPrefixAmong(property / "DefinedIn" / "Units").value_or("milli");
  const std::string_view view_unit = GetLengthUnitPrefix(view);
  const VRNMathPoint in_view = VRNMathPoint{c[0], c[1], c[2]} * UnitScale(own_unit, view_unit);
  // Scales only the offset from the notional point, which stays at (10, 10, 10) after conversion.
  // In a view in metres, (10.5, 10, 10) is off by 0.5, so the result is (510, 10, 10). Scaling the
  // whole point would move the notional point as well.
  return (in_view - kNotional) * UnitScale(view_unit, "milli") + kNotional;
}

}  // namespace

// A centroid stated again is compared with the first statement, as a count is.
std::optional<VRNMathPoint> ReadNotionalCentroid(const VRNStepXMLNode& view) {
  // Stays empty when no centroid is stated, which differs from a stated one that cannot be read:
  // that yields kStatedNoPoint.
  std::optional<VRNMathPoint> centroid;
  for (const VRNStepXMLNode* property : view.GetMembers("SDPContainer", "ShapeDependentProperty")) {
    const VRNStepXMLNode& centre = *property / "CentrePoint";
    if (!centre || property->GetAttribute("Role") != kAssemblyValidation ||
        property->GetAttribute("Id") != "notional solids centroid") {
      continue;
    }
    centroid = RestatedPoint(centroid, ReadCentrePoint(view, *property));
  }
  return centroid;
}

}  // namespace pelorin
