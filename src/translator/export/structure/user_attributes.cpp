/*
 * Writes the user properties of a product, and of its part if there is one, against the same
 * context and product definition, provided the options ask for them.
 */
#include "translator/export/structure/user_attributes.h"

#include "host/document/document.h"
#include "host/step/properties/user_attributes.h"
#include "host/step/tools.h"

namespace pelorin {

void GenerateUDA(SdaiModel& model, const ProductInstances& instances, VRNProduct& product,
                 const VRNDocument* part) {
  if (!VRNStepTools::AreUDAExported()) return;
  const auto write = [&](UdaKind kind, const UserProperties& properties) {
    VRNStepToolsUDA::WriteUserProperties(model, instances.context, instances.definition, kind,
                                         properties);
  };
  write(UdaKind::kProduct, product.Properties().user_properties);
  if (part) write(UdaKind::kPart, part->content.user_properties);
  // Runs without a part too, since the product's own attributes need validating as well.
  VRNStepToolsUDA::WriteUserValidationProperties(model, instances.context, instances.definition);
}

}  // namespace pelorin
