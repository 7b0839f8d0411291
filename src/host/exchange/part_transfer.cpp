/*
 * Sorts an input part by the geometry it offers and drives a writer through one conversion.
 * WritePart and WriteMesh differ in the document type and options they pass on; both look up a
 * writer by type and end in RunWriter.
 */
#include "host/exchange/part_transfer.h"

#include "host/base/environment.h"
#include "host/document/document.h"

namespace pelorin {
namespace {

VRNDocument_var Write(std::string_view type, const VRNIExchangeInputDocument_var& input,
                      const NamedTexts& options) {
  const auto writer = NewLateTyped<VRNIExchangeOutputDocument>(type);
  if (!writer) throw VRNError(Concat("No writer of \"", type, "\" documents is installed."));
  return RunWriter(*writer, input, options);
}

}  // namespace

PartShape ShapeOfPart(VRNIExchangeInputDocument& input) {
  // The first kind found decides, so a part with both exact geometry and a mesh counts as kExact,
  // and annotations matter only when neither is there.
  if (input.Representation(kBoundaryKind)) return PartShape::kExact;
  if (input.Representation(kTessellatedKind)) return PartShape::kMesh;
  return input.Representation(kTessellatedAnnotationKind) ? PartShape::kAnnotationsOnly
                                                          : PartShape::kNone;
}

VRNDocument_var RunWriter(VRNIExchangeOutputDocument& writer,
                          const VRNIExchangeInputDocument_var& input, const NamedTexts& options) {
  if (VRNExchangeErr* log = GetExchangeErr()) writer.SetLogError(log);
  writer.Initialize();
  writer.SetConversionOptions(options);
  writer.Import(input);
  auto* result = writer.QueryInterface<VRNIExchangeResultDocument>();
  // The result has to be taken before Close, since a writer may let go of its document there, as
  // PartWriter does.
  VRNDocument_var document = result ? result->GetResultDocument() : nullptr;
  writer.Close();
  return document;
}

VRNDocument_var WritePart(const VRNIExchangeInputDocument_var& input, const NamedTexts& options) {
  return Write(kPartType, input, options);
}

VRNDocument_var WriteMesh(const VRNIExchangeInputDocument_var& input, NamedTexts options) {
  AddTessellationOptions(options);
  options.push_back({"Lod_in_tess_mode", "False"});
  return Write(kGraphicType, input, options);
}

void AddTessellationOptions(NamedTexts& options) {
  options.push_back({"Geometry_type", "Tessellated"});
  // Without VRNTemp in the environment the option is still passed, with an empty value.
  options.push_back({"Generated_data_directory", VRNGetEnvValue("VRNTemp").value_or("")});
}

}  // namespace pelorin
