// Writers for the product structure: occurrences, and the files that products refer to. Each gives
// null when the schema lacks its entity.
#pragma once

#include <string_view>

namespace pelorin {

class SdaiAppInstance;
class SdaiModel;

SdaiAppInstance* CreateSdaiNextAssemblyUsageOccurrence(SdaiModel& model, std::string_view id,
                                                       std::string_view name,
                                                       std::string_view description,
                                                       std::string_view reference_designator,
                                                       const SdaiAppInstance* parent_definition,
                                                       const SdaiAppInstance* child_definition);

SdaiAppInstance* CreateSdaiExternalSource(SdaiModel& model, std::string_view id);
// The file's name is the document's ID.
SdaiAppInstance* CreateSdaiDocumentFile(SdaiModel& model, std::string_view file_name,
                                        std::string_view name, std::string_view description);
// Says where the document is found.
SdaiAppInstance* CreateSdaiAppliedExternalIdentificationAssignment(SdaiModel& model,
                                                                   const SdaiAppInstance* source,
                                                                   const SdaiAppInstance* document,
                                                                   std::string_view file_name);
SdaiAppInstance* CreateSdaiAppliedDocumentReference(SdaiModel& model,
                                                    const SdaiAppInstance* document,
                                                    std::string_view source,
                                                    const SdaiAppInstance* product_definition);
// Makes the reference mandatory.
SdaiAppInstance* CreateSdaiRoleAssociation(SdaiModel& model, const SdaiAppInstance* reference);
SdaiAppInstance* CreateSdaiDocumentRepresentationType(SdaiModel& model, std::string_view name,
                                                      const SdaiAppInstance* document);

}  // namespace pelorin
