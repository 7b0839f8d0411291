/*
 * Links a product of the model being written to the other file that holds its shape, and works out
 * the names and format texts for that link. GenerateExternalRef creates the entities and ends with
 * StateFormat; ReferToPartFile calls it with the export's own file name for a part. The product's
 * instances must be filled in first, because the links hang on its definition and representation.
 */
#include "translator/export/structure/external_references.h"

#include "host/base/environment.h"
#include "host/base/trace.h"
#include "host/exchange/messages.h"
#include "host/step/properties/property_writers.h"
#include "host/step/structure_writers.h"
#include "host/step/tools.h"

namespace pelorin {
namespace {

// The name by which a product-data-management system knows the product; empty for other products.
std::string_view ManagedName(VRNProduct& product) {
  const std::string_view name = product.Properties().name;
  return name.starts_with("_HBX_") ? name : "";
}

// The first test that holds decides: a Kvdoc request wins over the AP choices, edition 3 of AP214
// is tested before AP214, and AP242 is what remains.
std::string_view PartFileFormat() {
  if (IsKvdocRequested()) return "KVDOC";
  if (VRNStepTools::IsAP214Ed3Requested()) return "STEP AP214E3";
  if (VRNStepTools::IsAP214Requested()) return "STEP AP214";
  return VRNStepTools::IsAP203Ed2Requested() ? "STEP AP203E2" : "STEP AP242";
}

void StateFormat(SdaiModel& model, SdaiAppInstance* file, std::string_view identifier,
                 std::string_view format) {
  SdaiAppInstance* item = CreateSdaiDescriptiveRepresentationItem(model, "data format", format);
  SdaiAppInstance* context = CreateSdaiRepresentationContext(model, "", "document parameters");
  SdaiAppInstance* representation =
      CreateSdaiRepresentation(model, "document format", {item}, context);
  SdaiAppInstance* property =
      CreateSdaiPropertyDefinition(model, "document property", identifier, file);
  CreateSdaiPropertyDefinitionRepresentation(model, property, representation);
}

}  // namespace

bool CanWriteExternalRefs() { return !VRNStepTools::IsAP203Ed1Requested(); }

void GenerateExternalRef(SdaiModel& model, const VRNAsmStpProd& product, std::string_view file_name,
                         std::string_view format) {
  if (!CanWriteExternalRefs()) return;
  // With VRNDXExtRefOld set, the file name also becomes the identifier of the source, the document
  // file, the reference and both properties.
  const std::string_view identifier = IsEnvSet("VRNDXExtRefOld") ? file_name : "";
  SdaiAppInstance* source = CreateSdaiExternalSource(model, identifier);
  SdaiAppInstance* file =
      CreateSdaiDocumentFile(model, file_name, ManagedName(*product.product), identifier);
  CreateSdaiAppliedExternalIdentificationAssignment(model, source, file, file_name);
  CreateSdaiRoleAssociation(model, CreateSdaiAppliedDocumentReference(
                                       model, file, identifier, product.instances.definition));
  CreateSdaiDocumentRepresentationType(model, "digital", file);
  // The property belongs to the file but is represented by the product's own representation, which
  // is how the shape leads to the document.
  CreateSdaiPropertyDefinitionRepresentation(
      model, CreateSdaiPropertyDefinition(model, "external definition", identifier, file),
      product.instances.representation);
  StateFormat(model, file, identifier, format);
}

void ReferToPartFile(ExportRun& run, SdaiModel& model, VRNAsmStpProd& part) {
  Trace(3, "Referenced document : ", run.FileOf(part), '\n');
  GenerateExternalRef(model, part, run.FileOf(part), PartFileFormat());
}

VRNUnicodeString GetPartRefName(const VRNAsmStpProd& part) {
  const ShapeSource& source = part.source;
  // A document that has been saved since the walk met it has a new name.
  const PathParts path = VRNSplitPath(source.document->StorageName());
  // Only a document without a name gets past this line; its file name is then built from the
  // part's name and the extension of its kind.
  if (!path.name.empty()) return path.FileName();
  PutMsgPars({part.name}, "VRNStepMsg.Exp.UnsavedPart");
  return Concat(SafeFileName(part.name), source.kind->extension);
}

ReferenceName GetProductNameFromReferencePath(VRNProduct& instance) {
  const PathParts path = VRNSplitPath(instance.GetOccurrence().reference_path);
  // Only the start of the extension is compared: Bolt.VRNPart gives Bolt and kPart, Bolt.stp gives
  // Bolt and kOther.
  if (path.extension.starts_with("VRNPart")) return {path.name, ReferencedFile::kPart};
  if (path.extension.starts_with("VRNProd")) return {path.name, ReferencedFile::kProduct};
  return {path.name, ReferencedFile::kOther};
}

}  // namespace pelorin
