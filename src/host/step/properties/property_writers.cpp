/*
 * Makes the instances that state a property: its definition, the representation with the items,
 * and the link between the two. WriteProperty makes all three in one call, while the other writers
 * make single instances or units. Measures take their unit from the representation's context, and
 * the units of area and volume derived from it are kept with the model, so that later measures
 * share them. Integers have a second form for schemas that lack the newer entity.
 */
#include "host/step/properties/property_writers.h"

#include <cmath>
#include <map>

#include "host/base/errors.h"
#include "host/step/units.h"

namespace pelorin {
namespace {

// The measure type of a kind and the power of length in it. The same power serves as the exponent
// of the derived unit and for scaling the value, which keeps the two in step.
struct MeasureForm {
  std::string_view type;
  double power;
};

// A kind that is neither volume nor area is treated as a length.
MeasureForm FormOf(MeasureKind kind) {
  if (kind == MeasureKind::kVolume) return {"VOLUME_MEASURE", 3};
  if (kind == MeasureKind::kArea) return {"AREA_MEASURE", 2};
  return {"LENGTH_MEASURE", 1};
}

// The units already derived in one model. The key holds the base unit as well as the kind, since
// contexts may differ in their unit of length: a square inch must not be handed to a context in
// millimetres.
struct DerivedUnits {
  explicit DerivedUnits(const SdaiModel&) {}

  std::map<std::pair<const SdaiAppInstance*, MeasureKind>, SdaiAppInstance*> by_base;
};

// The first unit of length in the context. It throws rather than give null, because a measure
// without a unit would have no definite size.
SdaiAppInstance* LengthUnitOf(const SdaiAppInstance* context) {
  for (SdaiAppInstance* unit : Attr(context, "UNITS").Instances()) {
    if (unit->IsKindOf("LENGTH_UNIT")) return unit;
  }
  throw VRNError("A measure cannot be written in a context that has no unit of length.");
}

SdaiAppInstance* Represent(SdaiModel& model, SdaiString entity, std::string_view name,
                           const SdaiValue& items, const SdaiAppInstance* context) {
  return TryMake(model, entity)
      .Set("NAME", name)
      .Set("ITEMS", items)
      .Set("CONTEXT_OF_ITEMS", context);
}

// Both kinds of link have the same two attributes and differ in the entity alone. PropertyIndex
// starts from these links, so a property that is never linked is not found there.
SdaiAppInstance* Link(SdaiModel& model, SdaiString entity, const SdaiAppInstance* property,
                      const SdaiAppInstance* representation) {
  return TryMake(model, entity)
      .Set("DEFINITION", property)
      .Set("USED_REPRESENTATION", representation);
}

}  // namespace

SdaiAppInstance* CreateSdaiRepresentationContext(SdaiModel& model, std::string_view identifier,
                                                 std::string_view type) {
  return TryMake(model, "REPRESENTATION_CONTEXT")
      .Set("CONTEXT_IDENTIFIER", identifier)
      .Set("CONTEXT_TYPE", type);
}

SdaiAppInstance* CreateSdaiRepresentation(SdaiModel& model, std::string_view name,
                                          const SdaiValue& items, const SdaiAppInstance* context) {
  return Represent(model, "REPRESENTATION", name, items, context);
}

SdaiAppInstance* CreateSdaiShapeRepresentation(SdaiModel& model, std::string_view name,
                                               const SdaiValue& items,
                                               const SdaiAppInstance* context) {
  return Represent(model, "SHAPE_REPRESENTATION", name, items, context);
}

SdaiAppInstance* CreateSdaiPropertyDefinition(SdaiModel& model, std::string_view name,
                                              std::string_view description,
                                              const SdaiAppInstance* definition) {
  return TryMake(model, "PROPERTY_DEFINITION")
      .Set("NAME", name)
      .Set("DESCRIPTION", description)
      .Set("DEFINITION", definition);
}

SdaiAppInstance* CreateSdaiPropertyDefinitionRepresentation(SdaiModel& model,
                                                            const SdaiAppInstance* property,
                                                            const SdaiAppInstance* representation) {
  return Link(model, "PROPERTY_DEFINITION_REPRESENTATION", property, representation);
}

SdaiAppInstance* CreateSdaiShapeDefinitionRepresentation(SdaiModel& model,
                                                         const SdaiAppInstance* property,
                                                         const SdaiAppInstance* representation) {
  return Link(model, "SHAPE_DEFINITION_REPRESENTATION", property, representation);
}

// The subject goes into the property's description but not into the representation's name:
// "volume" with the subject "part 7" gives "volume of part 7" for the first and "volume" for the
// second. Without a subject both are the same.
SdaiAppInstance* WriteProperty(SdaiModel& model, const PropertyHeading& heading,
                               const SdaiValue& items, const SdaiAppInstance* context) {
  const VRNUnicodeString description =
      Concat(heading.description, heading.subject.empty() ? "" : " of ", heading.subject);
  SdaiAppInstance* property =
      CreateSdaiPropertyDefinition(model, heading.name, description, heading.definition);
  // The representation is made as an argument, so it exists before the link that refers to it. The
  // link itself is not returned; callers get the property.
  CreateSdaiPropertyDefinitionRepresentation(
      model, property, CreateSdaiRepresentation(model, heading.description, items, context));
  return property;
}

// The aspect belongs to a shape, not directly to a product definition; PropertyIndex goes from
// OF_SHAPE to the definition behind it.
SdaiAppInstance* CreateSdaiShapeAspect(SdaiModel& model, std::string_view name,
                                       std::string_view description, const SdaiAppInstance* shape,
                                       bool product_definitional) {
  return TryMake(model, "SHAPE_ASPECT")
      .Set("NAME", name)
      .Set("DESCRIPTION", description)
      .Set("OF_SHAPE", shape)
      .Set("PRODUCT_DEFINITIONAL", product_definitional);
}

SdaiAppInstance* CreateSdaiShapeAspectRelationship(SdaiModel& model, std::string_view name,
                                                   std::string_view description,
                                                   const SdaiAppInstance* relating,
                                                   const SdaiAppInstance* related) {
  return TryMake(model, "SHAPE_ASPECT_RELATIONSHIP")
      .Set("NAME", name)
      .Set("DESCRIPTION", description)
      .Set("RELATING_SHAPE_ASPECT", relating)
      .Set("RELATED_SHAPE_ASPECT", related);
}

// One element is enough for a power of a single unit: a MILLI METRE base with power 2 is a square
// millimetre. Each call makes new instances; CreateOrGetSdaiDerivedUnit is the one that shares
// them.
SdaiAppInstance* CreateSdaiDerivedUnit(SdaiModel& model, const SdaiAppInstance* base,
                                       double power) {
  const SdaiAppInstance* element =
      TryMake(model, "DERIVED_UNIT_ELEMENT").Set("UNIT", base).Set("EXPONENT", power);
  return TryMake(model, "DERIVED_UNIT").Add("ELEMENTS", element);
}

SdaiAppInstance* CreateOrGetSdaiDerivedUnit(SdaiModel& model, const SdaiAppInstance* context,
                                            MeasureKind kind) {
  SdaiAppInstance* length = LengthUnitOf(context);
  if (kind == MeasureKind::kLength) return length;
  // A reference to the map's slot, which is null the first time a base and kind are asked for.
  // Assigning through it stores the new unit for later calls.
  SdaiAppInstance*& unit = model.Attached<DerivedUnits>().by_base[{length, kind}];
  if (!unit) unit = CreateSdaiDerivedUnit(model, length, FormOf(kind).power);
  return unit;
}

// The value comes in millimetres, or their square or cube, and is scaled to the output unit: with
// 25.4 millimetres to the unit, a volume of 16387.064 becomes 16387.064 / 25.4^3 = 1. The scale
// does not look at the context, so the context's unit of length has to be the output unit.
SdaiAppInstance* CreateSdaiMeasureRepresentationItem(SdaiModel& model,
                                                     const SdaiAppInstance* context,
                                                     std::string_view name, double value,
                                                     MeasureKind kind) {
  // Comes first because it throws when the context has no unit of length, and no item has been
  // made by then.
  const SdaiAppInstance* unit = CreateOrGetSdaiDerivedUnit(model, context, kind);
  const auto [type, power] = FormOf(kind);
  return TryMake(model, "MEASURE_REPRESENTATION_ITEM")
      .Set("NAME", name)
      .Set("VALUE_COMPONENT", Typed(type, value / std::pow(MillimetresPerOutputUnit(), power)))
      .Set("UNIT_COMPONENT", unit);
}

// The fallback is typed COUNT_MEASURE, by which ReadAttributeValue knows an integer in a
// VALUE_REPRESENTATION_ITEM; any other type would come back as a real.
SdaiAppInstance* CreateSdaiIntegerRepresentationItem(SdaiModel& model, std::string_view name,
                                                     std::int64_t value) {
  if (const SdaiBuilder item = TryMake(model, "INTEGER_REPRESENTATION_ITEM"))
    return item.Set("NAME", name).Set("THE_VALUE", value);
  return TryMake(model, "VALUE_REPRESENTATION_ITEM")
      .Set("NAME", name)
      .Set("VALUE_COMPONENT", Typed("COUNT_MEASURE", value));
}

// Holds plain texts, and also truth values in a schema that has no entity for them, spelled "TRUE"
// or "FALSE".
SdaiAppInstance* CreateSdaiDescriptiveRepresentationItem(SdaiModel& model, std::string_view name,
                                                         std::string_view text) {
  return TryMake(model, "DESCRIPTIVE_REPRESENTATION_ITEM")
      .Set("NAME", name)
      .Set("DESCRIPTION", text);
}

}  // namespace pelorin
