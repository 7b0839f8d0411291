/*
 * Turns measured properties into STEP properties, each a representation with a fixed name. CreeGvp
 * and CreeAvp first check their instances and the schema, then pass each value to a ValueWriter,
 * which drops what cannot be stated and hands the rest to WriteProperty. CreeShapeAspect builds
 * the chain that ties an aspect of a shape to one item of it.
 */
#include "host/step/properties/validation_writer.h"

#include <cmath>

#include "host/step/placements.h"
#include "host/step/properties/property_index.h"
#include "host/step/schema_limits.h"

namespace pelorin {
namespace {

// What a value's representation and its item are called.
struct Names {
  std::string_view representation;
  std::string_view item;
};

constexpr Names kVolume{"volume", "volume measure"};
constexpr Names kArea{"surface area", "surface area measure"};
constexpr Names kCentroid{"centroid", "centre point"};
// Both areas are written as MeasureKind::kArea, so only these names tell a shell's area from the
// one under kArea.
constexpr Names kShellArea{"independent surface area", "independent surface area measure"};
constexpr Names kShellCentroid{"independent surface centroid", "surface centre point"};
constexpr Names kLength{"independent curve length", "curve length measure"};
constexpr Names kWireCentroid{"independent curve centroid", "curve centre point"};
constexpr Names kBox{"bounding box", "bounding box corner point"};
constexpr Names kChildren{"number of children", "number of children"};
constexpr Names kNotionalCentroid{"notional solids centroid", "centre point"};

// One entity answers for all the values: where it is lacking, points and counts are held back too.
bool HoldsValidationProperties(SdaiModel& model) {
  return SchemaHolds(model, "MEASURE_REPRESENTATION_ITEM", "VRNStepMsg.Exp.NoValidationProperties");
}

// Refuses zero, NaN, infinities and subnormal numbers such as 1e-310; an absent amount counts as 0
// and is refused with them. A negative amount passes.
bool IsWorthStating(const std::optional<double>& amount) {
  return std::isnormal(amount.value_or(0));
}

// Writes each value as a property of its own, the form that every receiver reads.
struct ValueWriter {
  void Put(const Names& names, const SdaiValue& items) const {
    WriteProperty(model, {property, names.representation, owner, subject}, items, context);
  }

  // An empty optional fails the test, so `*amount` is reached only when there is a value.
  void PutAmount(const Names& names, const std::optional<double>& amount, MeasureKind kind) const {
    if (IsWorthStating(amount))
      Put(names, {CreateSdaiMeasureRepresentationItem(model, context, names.item, *amount, kind)});
  }

  // Zero is no reason to leave a point out, as a centroid may lie at the origin.
  void PutPoint(const Names& names, const std::optional<VRNMathPoint>& point) const {
    if (point && IsFinite(*point))
      Put(names, {CreateSdaiCartesianPoint(model, names.item, *point)});
  }

  // One corner that is not finite drops the whole box. Both corners bear the same item name and go
  // into one property, the minimum first.
  void PutBox(const VRNMathBox& box) const {
    if (!IsFinite(box.min) || !IsFinite(box.max)) return;
    Put(kBox, {CreateSdaiCartesianPoint(model, kBox.item, box.min),
               CreateSdaiCartesianPoint(model, kBox.item, box.max)});
  }

  // The braces in CreeGvp and CreeAvp fill these in order. `context` and `owner` have the same
  // type, as do `property` and `subject`, so a swap would still compile.
  SdaiModel& model;
  const SdaiAppInstance* context;
  std::string_view property;
  const SdaiAppInstance* owner;
  std::string_view subject;
};

}  // namespace

void VRNStepWriteServices::CreeGvp(SdaiModel& model, const SdaiAppInstance* context,
                                   const SdaiAppInstance* shape, const VRNDXGvp& properties,
                                   std::string_view name, GvpOwner owner) {
  // The schema is asked last because asking may put a message: a shape without geometry loses
  // nothing and must not cause one.
  if (!shape || !properties.HasGeometry() || !HoldsValidationProperties(model)) return;
  const ValueWriter writer{model, context, kGeometricValidation, shape, name};
  if (owner != GvpOwner::kOccurrence) {
    writer.PutAmount(kVolume, properties.volume, MeasureKind::kVolume);
    writer.PutAmount(kArea, properties.area, MeasureKind::kArea);
    writer.PutAmount(kShellArea, properties.shell_area, MeasureKind::kArea);
    writer.PutAmount(kLength, properties.length, MeasureKind::kLength);
  }
  // The amounts decide here even for an occurrence, which does not write them, so its properties
  // must still carry them. With volume 0 and area 600, a part states its area but no centroid.
  if (IsWorthStating(properties.volume)) writer.PutPoint(kCentroid, properties.centroid);
  if (IsWorthStating(properties.shell_area))
    writer.PutPoint(kShellCentroid, properties.shell_centroid);
  if (IsWorthStating(properties.length)) writer.PutPoint(kWireCentroid, properties.wire_centroid);
  if (owner == GvpOwner::kPart) writer.PutBox(properties.box);
}

void VRNStepWriteServices::CreeAvp(SdaiModel& model, const SdaiAppInstance* context,
                                   std::string_view name, const SdaiAppInstance* definition,
                                   const SdaiAppInstance* shape,
                                   const AssemblyProperties& properties) {
  if (!definition || !shape || !HoldsValidationProperties(model)) return;
  // This tests whether a count is present, not its value, so a count of 0 is written.
  if (properties.children) {
    ValueWriter{model, context, kAssemblyValidation, definition, name}.Put(
        kChildren,
        {CreateSdaiIntegerRepresentationItem(model, kChildren.item, *properties.children)});
  }
  ValueWriter{model, context, kAssemblyValidation, shape, name}.PutPoint(kNotionalCentroid,
                                                                         properties.centroid);
}

SdaiAppInstance* VRNStepWriteServices::CreeShapeAspect(SdaiModel& model,
                                                       const SdaiAppInstance* context,
                                                       const SdaiAppInstance* shape,
                                                       const SdaiAppInstance* item) {
  // Each instance refers to the one before: the property describes the aspect, and the
  // representation that holds the item is bound to the property.
  SdaiAppInstance* aspect = CreateSdaiShapeAspect(model, "", "", shape);
  const SdaiAppInstance* property =
      CreateSdaiPropertyDefinition(model, "", "Shape for Validation Properties", aspect);
  CreateSdaiShapeDefinitionRepresentation(
      model, property, CreateSdaiShapeRepresentation(model, "", {item}, context));
  return aspect;
}

}  // namespace pelorin
