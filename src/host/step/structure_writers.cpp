/*
 * Fills in the entities of product structure and external documents through SdaiBuilder. Each
 * function starts with TryMake, whose builder is empty when the schema lacks the entity. Where one
 * entity is enough, the chain of calls runs on regardless and ends in null; where a second entity
 * is needed, the builder is tested before that one is made.
 */
#include "host/step/structure_writers.h"

#include "host/sdai/builder.h"

namespace pelorin {

SdaiAppInstance* CreateSdaiNextAssemblyUsageOccurrence(SdaiModel& model, std::string_view id,
                                                       std::string_view name,
                                                       std::string_view description,
                                                       std::string_view reference_designator,
                                                       const SdaiAppInstance* parent_definition,
                                                       const SdaiAppInstance* child_definition) {
  // The parent is the relating side and the child the related one. Both arguments have the same
  // type, so swapping them would compile and turn the assembly upside down.
  return TryMake(model, "NEXT_ASSEMBLY_USAGE_OCCURRENCE")
      .Set("ID", id)
      .Set("NAME", name)
      .Set("DESCRIPTION", description)
      .Set("RELATING_PRODUCT_DEFINITION", parent_definition)
      .Set("RELATED_PRODUCT_DEFINITION", child_definition)
      .Set("REFERENCE_DESIGNATOR", reference_designator);
}

SdaiAppInstance* CreateSdaiExternalSource(SdaiModel& model, std::string_view id) {
  // The string is wrapped with its type name, so that the value is stated as an IDENTIFIER and not
  // as a bare string.
  return TryMake(model, "EXTERNAL_SOURCE").Set("SOURCE_ID", Typed("IDENTIFIER", id));
}

SdaiAppInstance* CreateSdaiDocumentFile(SdaiModel& model, std::string_view file_name,
                                        std::string_view name, std::string_view description) {
  const SdaiBuilder file = TryMake(model, "DOCUMENT_FILE");
  // Without this test a DOCUMENT_TYPE would be made for a file that does not exist.
  if (!file) return nullptr;
  // NAME_CO is the one attribute here that is set only if the schema declares it.
  return file.Set("ID", file_name)
      .Set("NAME", name)
      .Set("DESCRIPTION", description)
      .Set("KIND", Make(model, "DOCUMENT_TYPE").Set("PRODUCT_DATA_TYPE", ""))
      .SetIfDeclared("NAME_CO", "");
}

SdaiAppInstance* CreateSdaiAppliedExternalIdentificationAssignment(SdaiModel& model,
                                                                   const SdaiAppInstance* source,
                                                                   const SdaiAppInstance* document,
                                                                   std::string_view file_name) {
  const SdaiBuilder assignment = TryMake(model, "APPLIED_EXTERNAL_IDENTIFICATION_ASSIGNMENT");
  // Tested before the role is made, which would otherwise be left with nothing to refer to it.
  if (!assignment) return nullptr;
  const SdaiBuilder role =
      Make(model, "IDENTIFICATION_ROLE").Set("NAME", "external document id and location");
  return assignment.Set("ASSIGNED_ID", file_name)
      .Set("ROLE", role)
      .Set("SOURCE", source)
      .Add("ITEMS", document);
}

SdaiAppInstance* CreateSdaiAppliedDocumentReference(SdaiModel& model,
                                                    const SdaiAppInstance* document,
                                                    std::string_view source,
                                                    const SdaiAppInstance* product_definition) {
  return TryMake(model, "APPLIED_DOCUMENT_REFERENCE")
      .Set("ASSIGNED_DOCUMENT", document)
      .Set("SOURCE", source)
      .Add("ITEMS", product_definition);
}

SdaiAppInstance* CreateSdaiRoleAssociation(SdaiModel& model, const SdaiAppInstance* reference) {
  const SdaiBuilder association = TryMake(model, "ROLE_ASSOCIATION");
  if (!association) return nullptr;
  // The word "mandatory" is the name of a separate OBJECT_ROLE; the association links that role to
  // the reference, which itself stays unchanged.
  return association.Set("ROLE", Make(model, "OBJECT_ROLE").Set("NAME", "mandatory"))
      .Set("ITEM_WITH_ROLE", reference);
}

SdaiAppInstance* CreateSdaiDocumentRepresentationType(SdaiModel& model, std::string_view name,
                                                      const SdaiAppInstance* document) {
  return TryMake(model, "DOCUMENT_REPRESENTATION_TYPE")
      .Set("NAME", name)
      .Set("REPRESENTED_DOCUMENT", document);
}

}  // namespace pelorin
