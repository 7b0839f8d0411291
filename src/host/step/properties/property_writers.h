// The small writers from which every kind of property is built. Each gives null when the schema
// lacks its entity. Values are given in mm and written in the output unit.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/sdai/sdai.h"

namespace pelorin {

SdaiAppInstance* CreateSdaiRepresentationContext(SdaiModel& model, std::string_view identifier,
                                                 std::string_view type);
// `items` is a list, {a, b} or a vector; more may follow by AddMember("ITEMS", item).
SdaiAppInstance* CreateSdaiRepresentation(SdaiModel& model, std::string_view name,
                                          const SdaiValue& items, const SdaiAppInstance* context);
SdaiAppInstance* CreateSdaiShapeRepresentation(SdaiModel& model, std::string_view name,
                                               const SdaiValue& items,
                                               const SdaiAppInstance* context);

SdaiAppInstance* CreateSdaiPropertyDefinition(SdaiModel& model, std::string_view name,
                                              std::string_view description,
                                              const SdaiAppInstance* definition);
SdaiAppInstance* CreateSdaiPropertyDefinitionRepresentation(SdaiModel& model,
                                                            const SdaiAppInstance* property,
                                                            const SdaiAppInstance* representation);
SdaiAppInstance* CreateSdaiShapeDefinitionRepresentation(SdaiModel& model,
                                                         const SdaiAppInstance* property,
                                                         const SdaiAppInstance* representation);

struct PropertyHeading {
  std::string_view name;
  std::string_view description;  // also the name of its representation
  const SdaiAppInstance* definition = nullptr;
  std::string_view subject;  // makes the description read "volume of bolt"
};

// A whole property: its definition, the representation of the items, and the link between them.
// Gives the PROPERTY_DEFINITION.
SdaiAppInstance* WriteProperty(SdaiModel& model, const PropertyHeading& heading,
                               const SdaiValue& items, const SdaiAppInstance* context);

SdaiAppInstance* CreateSdaiShapeAspect(SdaiModel& model, std::string_view name,
                                       std::string_view description, const SdaiAppInstance* shape,
                                       bool product_definitional = false);
SdaiAppInstance* CreateSdaiShapeAspectRelationship(SdaiModel& model, std::string_view name,
                                                   std::string_view description,
                                                   const SdaiAppInstance* relating,
                                                   const SdaiAppInstance* related);

enum class MeasureKind : std::uint8_t { kArea = 0, kVolume = 1, kLength = 2 };

SdaiAppInstance* CreateSdaiDerivedUnit(SdaiModel& model, const SdaiAppInstance* base, double power);
// The context's length unit to the kind's power; a model has one for each.
SdaiAppInstance* CreateOrGetSdaiDerivedUnit(SdaiModel& model, const SdaiAppInstance* context,
                                            MeasureKind kind);
SdaiAppInstance* CreateSdaiMeasureRepresentationItem(SdaiModel& model,
                                                     const SdaiAppInstance* context,
                                                     std::string_view name, double value,
                                                     MeasureKind kind);
// A VALUE_REPRESENTATION_ITEM in a schema without INTEGER_REPRESENTATION_ITEM.
SdaiAppInstance* CreateSdaiIntegerRepresentationItem(SdaiModel& model, std::string_view name,
                                                     std::int64_t value);
SdaiAppInstance* CreateSdaiDescriptiveRepresentationItem(SdaiModel& model, std::string_view name,
                                                         std::string_view text);

}  // namespace pelorin
