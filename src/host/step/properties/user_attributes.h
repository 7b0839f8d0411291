// User-defined attributes, and the counts by which a receiver checks that all of them arrived, as
// the CAx-IF recommends. Each model has tables of its own, which are freed with it.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/document/attributes.h"
#include "host/sdai/sdai.h"

namespace pelorin {

enum class UdaKind : std::uint8_t { kProduct = 2, kPart = 3 };

struct LinkedUserProperties {
  UserProperties product;
  UserProperties part;

  const UserProperties& Of(UdaKind kind) const {
    return kind == UdaKind::kProduct ? product : part;
  }
};

// An `owner` is a PRODUCT_DEFINITION or a SHAPE_ASPECT. A null one has no attributes.
struct VRNStepImpUDA {
  // In file order.
  static LinkedUserProperties GetEntityLinkedUserProperties(const SdaiAppInstance* owner);
  // Notes which of the owner's attributes of that kind were handed to the host.
  static void ComputeUserValidationProperties(const SdaiAppInstance* owner, UdaKind kind,
                                              const UserProperties& properties);
  // When validating, compares those with the counts that the file states, if it does. It writes
  // to the report and calls UpdatePropertiesStatus for "UDA".
  static void CheckValidationProperties(const SdaiAppInstance* owner, std::string_view name);
};

struct VRNStepToolsUDA {
  // In a schema that cannot hold them nothing is written, and the user is told once.
  static void WriteUserProperties(SdaiModel& model, const SdaiAppInstance* context,
                                  const SdaiAppInstance* owner, UdaKind kind,
                                  const UserProperties& properties);
  // When validating, states how many attributes were written for the definition, if any.
  static void WriteUserValidationProperties(SdaiModel& model, const SdaiAppInstance* context,
                                            const SdaiAppInstance* definition);
};

}  // namespace pelorin
