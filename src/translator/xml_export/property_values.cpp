// Assembly validation properties and user-defined attributes.
#include <array>

#include "translator/xml_export/writer_ps.h"

namespace pelorin {
namespace {

// One row ties a property's type, matched against `magnitude`, to the four texts that GetUnit
// takes to describe its unit.
struct UnitOfMagnitude {
  std::string_view magnitude;
  std::string_view kind;
  std::string_view name;
  std::string_view prefix;
  std::string_view quantity;
};

constexpr std::string_view kSi = "SI system";
constexpr std::string_view kDerived = "SI derived unit";
constexpr std::string_view kUnspecifiedDerived = "Unspecified SI derived unit";

// A property's value is written without conversion, so it has to be in the unit of its row
// already: a mass in kilograms, which is "gram" with the prefix "kilo". The kinds, names and
// prefix used here are also listed for "Unit" in standard_values.cpp; a new row should keep to
// that list or extend it. The size must match the number of rows, since a spare row would be empty
// and would match a property with an empty type.
constexpr std::array<UnitOfMagnitude, 18> kMagnitudes = {{
    {"length", kSi, "metre", "", "length"},
    {"mass", kSi, "gram", "kilo", "mass"},
    {"time", kSi, "second", "", "time"},
    {"courant", kSi, "ampere", "", "electric current"},
    {"temprtre", kSi, "kelvin", "", "thermodynamic temperature"},
    {"mole", kSi, "mole", "", "amount of substance"},
    {"lumen", kSi, "candela", "", "luminous intensity"},
    {"volume", kUnspecifiedDerived, "cubic metre", "", "volume"},
    {"area", kUnspecifiedDerived, "square metre", "", "area"},
    {"force", kDerived, "newton", "", "force"},
    {"pressure", kDerived, "pascal", "", "pressure"},
    {"energy", kDerived, "joule", "", "energy"},
    {"power", kDerived, "watt", "", "power"},
    {"voltage", kDerived, "volt", "", "electric potential"},
    {"resistance", kDerived, "ohm", "", "resistance"},
    {"magneticflux", kDerived, "weber", "", "magnetic flux"},
    {"magneticfluxdensity", kDerived, "tesla", "", "magnetic flux density"},
    {"angle", "Unspecified", "radian", "", "plane angle"},
}};

// The comparison is exact, case included. Null means that the type has no unit, and
// WriteUserProperties then writes the property as a string.
const UnitOfMagnitude* FindMagnitude(std::string_view magnitude) {
  for (const UnitOfMagnitude& row : kMagnitudes) {
    if (row.magnitude == magnitude) return &row;
  }
  return nullptr;
}

// The point that each child's occurrence moves; it is 10 in any unit.
constexpr double kNotionalCoordinate = 10;

}  // namespace

// Only makes the elements. The coordinates are not known until the occurrences have been written,
// so the handles are kept under the view's node for StateWrittenChildren to fill in.
HRESULT VRNStepXMLWriterPS::WriteNotionalSolidsCentroid(VRNProduct& product, VRNIDOMElement view) {
  if (product.GetChildren().empty()) return S_FALSE;
  stated_children_[view.Node()].centroid = service_->CreateCentreOfMass(
      view, "notional solids centroid", "assembly validation property", "");
  return S_OK;
}

// Writes the count as "0" and keeps its text for StateWrittenChildren to replace. The record is
// the one that WriteNotionalSolidsCentroid uses, found by the same node, and it is made here if it
// is not there yet.
HRESULT VRNStepXMLWriterPS::WriteNumberOfChildren(VRNProduct& product, VRNIDOMElement view) {
  if (product.GetChildren().empty()) return S_FALSE;
  VRNStepXMLDOMWriterService& service = *service_;
  const VRNIDOMElement assignment = service.AddElement("PropertyValueAssignment", view);
  service.CreateUid(assignment, "PVA");
  const VRNIDOMElement value =
      service.AddElement("PropertyValue", service.AddElement("AssignedPropertyValues", assignment));
  service.CreateUid(value, "NV");
  value.SetAttribute("xsi:type", "n0:NumericalValue");
  // The definition and the unit are added now, to take their places among the children of the
  // value, and get their "uidRef" further down, once the elements they refer to exist.
  const VRNIDOMElement definition =
      service.AddElement("PropertyDefinition", service.AddElement("Definition", value));
  service.AddElement("CharacterString", service.AddElement("Name", value))
      .AppendText("number of children");
  const VRNIDOMElement unit = service.AddElement("Unit", value);
  StatedChildren& stated = stated_children_[view.Node()];
  stated.count_assignment = assignment;
  stated.count = service.AddElement("ValueComponent", value).AppendText("0");

  const VRNUnicodeString classification = service.SharedUid("validation property", "Cl", [&] {
    return service.CreateClassification(container_, "assembly validation property",
                                        "validation property");
  });
  // An empty uid means that there is no classification to refer to, and the assignment then goes
  // without "ClassifiedAs".
  if (!classification.empty()) {
    service.AddElement("Classification", service.AddElement("ClassifiedAs", assignment))
        .SetAttribute("uidRef", classification);
  }
  definition.SetAttribute("uidRef", service.GetPropertyDefinition("number of children",
                                                                  "assembly validation property"));
  // This unit is not a physical one and has no row in kMagnitudes, so it is built here, under a
  // key of its own.
  unit.SetAttribute("uidRef", service.SharedUid("UnitForNumberOfChildrenAVP", "U", [&] {
    const VRNIDOMElement each = service.AddElement("Unit", container_);
    service.AddClassString(service.AddElement("Name", each), "each");
    return each;
  }));
  return S_OK;
}

// The centroid is that of the notional point moved by each occurrence. A view that holds none
// states nothing, as an assembly without children does.
void VRNStepXMLWriterPS::StateWrittenChildren() {
  const VRNMathPoint notional{kNotionalCoordinate, kNotionalCoordinate, kNotionalCoordinate};
  for (auto& [view, stated] : stated_children_) {
    // The placements recorded for the view are counted, not the product's children, so the count
    // and the centroid describe the same occurrences.
    const size_t n = stated.placements.size();
    // A product can have children and still no placement here, for instance when they were all
    // skipped as hidden. Dividing by zero is avoided by taking the three elements out; what the
    // container holds for sharing stays.
    if (n == 0) {
      stated.centroid.property.Remove();
      stated.centroid.space.Remove();
      stated.count_assignment.Remove();
      continue;
    }
    VRNMathVector sum;
    for (const VRNMathTransformation& placement : stated.placements) {
      sum = sum + placement * notional;
    }
    const double count = static_cast<double>(n);
    ReplaceText(stated.centroid.coordinates,
                Concat(FormatGeneral(sum.x / count, 16), ' ', FormatGeneral(sum.y / count, 16), ' ',
                       FormatGeneral(sum.z / count, 16)));
    ReplaceText(stated.count, Concat(n));
  }
  // A writer whose Save failed stays active and can be saved again. With the records gone, the
  // second call leaves the stated values alone and does not touch removed elements.
  stated_children_.clear();
}

// Whether the type has a unit decides everything for a property: the prefix of its uid, its
// "xsi:type", which text is used and how it is written.
HRESULT VRNStepXMLWriterPS::WriteUserProperties(VRNProduct& product, VRNIDOMElement view) {
  VRNStepXMLDOMWriterService& service = *service_;
  for (const VRNDXProperty& property : product.Properties().user_properties) {
    const VRNIDOMElement assignment = service.AddElement("PropertyValueAssignment", view);
    service.CreateUid(assignment, "PVA");
    const UnitOfMagnitude* const unit = FindMagnitude(property.type);
    // A number is taken from `value`, which can be parsed; a string prefers `value_text` and falls
    // back to `value` when that is empty. So type "length" with value "12.5" gives 12.5 metres,
    // while a type without a unit and with the text "Yes" gives the string "Yes".
    const VRNUnicodeString& value =
        unit || property.value_text.empty() ? property.value : property.value_text;
    const VRNIDOMElement element = service.AddElement(
        "PropertyValue", service.AddElement("AssignedPropertyValues", assignment));
    service.CreateUid(element, unit ? "NV" : "SV");
    element.SetAttribute("xsi:type", unit ? "n0:NumericalValue" : "n0:StringValue");
    service.AddElement("PropertyDefinition", service.AddElement("Definition", element))
        .SetAttribute("uidRef",
                      service.GetPropertyDefinition(property.name, "user defined attribute"));
    service.AddElement("CharacterString", service.AddElement("Name", element))
        .AppendText(property.name);
    // The unit has to be added ahead of the value component, and a string has none, so the two
    // cases differ only in what precedes the component.
    const VRNIDOMElement component = [&] {
      if (!unit) return service.AddElement("ValueComponent", element);
      VRNUnicodeString unit_uid;
      service.GetUnit(unit->kind, unit->name, unit->prefix, unit->quantity, unit_uid);
      service.AddElement("Unit", element).SetAttribute("uidRef", unit_uid);
      return service.AddElement("ValueComponent", element);
    }();
    // A number is the direct text of the component, and a text that does not parse becomes 0; a
    // string sits in a "CharacterString" of its own.
    if (unit) {
      component.AppendText(FormatGeneral(ParseReal(value).value_or(0), 16));
    } else {
      service.AddElement("CharacterString", component).AppendText(value);
    }
  }
  return S_OK;
}

}  // namespace pelorin
