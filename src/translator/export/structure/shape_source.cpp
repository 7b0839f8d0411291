/*
 * Decides where a product's geometry comes from and whether the export can carry it.
 * FindShapeSource looks up the type of the shape document in a table and then lets the assembly
 * mode settle what becomes of it, while LightShapeSource fills the same record without a document.
 * LoadGeometry later turns either record into a document to transcribe, and tells them apart by
 * that missing document.
 */
#include "translator/export/structure/shape_source.h"

#include <algorithm>
#include <array>

#include "host/base/environment.h"
#include "host/base/files.h"
#include "host/base/trace.h"
#include "host/document/annotations.h"
#include "host/exchange/messages.h"
#include "host/step/tools.h"
#include "translator/export/structure/assembly_modes.h"
#include "translator/export/structure/product_loading.h"

namespace pelorin {
namespace {

constexpr std::string_view kFileData = "cad_filename";

// ShapeSource::kind points into this table, which lasts as long as the program.
constexpr std::array kDocumentKinds = {
    DocumentKind{kPartType, ".VRNPart", "", "VRNPart document", kNativeFormat, ""},
    DocumentKind{kModelType, ".tamb", kFileData, "Varnel Tamb Model associated to the part",
                 "Varnel Tamb", "Il s'agit d'un .tamb \n"},
    DocumentKind{kGraphicType, ".wvr", kFileData, "Varnel wvr file associated to the part", "wvr",
                 "Il s'agit d'un .wvr \n"},
    DocumentKind{"wrl", ".wrl", kFileData, "VRML file associated to the part", "wrl",
                 "Il s'agit d'un .vrml \n"},
    DocumentKind{kShapeType, ".VRNShape", kFileData, "Varnel Nyro file associated to the part",
                 kNativeFormat, "Il s'agit d'un .VRNShape \n"},
};

// Kept out of the table, where its empty type would match a document whose type is empty.
constexpr DocumentKind kLightObject{"",
                                    ".VRNPart",
                                    kFileData,
                                    "Light Object associated to an instance",
                                    "Light Object",
                                    "Il s'agit d'un Light Object \n"};

// Compares the exact type, while the tests further down use IsAKindOf. A type that is not listed
// is refused, even if it derives from one that is.
const DocumentKind* KindOf(const VRNDocument& document) {
  const auto* kind =
      std::ranges::find(kDocumentKinds, document.GetType(), &DocumentKind::late_type);
  return kind == kDocumentKinds.end() ? nullptr : kind;
}

// A mesh that the schema cannot hold is still transcribed for its annotations, which are written,
// or said to be left out, as those of any part; the transcription says that the mesh is not.
bool CanBeTranscribed(const VRNDocument& document) {
  if (document.IsAKindOf(kGraphicType)) {
    const auto& annotations = document.content.annotations;
    return VRNStepTools::AreStepTessExported() != ShapeExport::kExactOnly ||
           (annotations && !annotations->annotations.empty());
  }
  return document.IsAKindOf(kPartType) || document.IsAKindOf(kShapeType);
}

VRNDocument_var ConvertModelOf(VRNProduct& product, VRNDocument& model) {
  if (IsCacheOn()) ChangeWorkMode(product, WorkMode::kEditMode);
  VRNDocument_var part = ConvertTambToNyro(model);
  // With one file the product returns to kVisuMode at once; in the other modes it stays in
  // kEditMode.
  if (IsCacheOn() && VRNStepTools::GetAsmForExport() == AssemblyMode::kOneFile) {
    ChangeWorkMode(product, WorkMode::kVisuMode);
  }
  return part;
}

}  // namespace

bool IsKvdocRequested() { return IsEnvSet("VRNDXImpExpStepWithkvdoc"); }

ShapeSource FindShapeSource(VRNProduct& product, AssemblyMode mode) {
  VRNDocument* document = product.GetShapeDocument();
  if (!document) return {};
  const DocumentKind* kind = KindOf(*document);
  if (!kind) {
    PutMsgPars({product.GetPartNumber()}, "VRNStepMsg.Exp.GeometryNotWritten");
    return {};
  }
  Trace(9, kind->trace);
  ShapeSource source{kind, PartKind::kPart, document->StorageName(), document->read_from, document};

  const bool is_mesh = document->IsAKindOf(kGraphicType);
  // Tested first, so that a mesh bound for Kvdoc skips the transcription test below and its
  // message.
  if (is_mesh && RefersToStepParts(mode) && IsKvdocRequested()) {
    source.part = PartKind::kKvdoc;
  } else if (TranscribesParts(mode) && document->IsAKindOf(kModelType)) {
    // Only the document is replaced: the kind and both file names still describe the model.
    source.document = ConvertModelOf(product, *document);
  } else if (TranscribesParts(mode) && !CanBeTranscribed(*document)) {
    // The kind and the document stay set, so the structure walk can still name the file and write
    // the document's user properties.
    source.part = PartKind::kNone;
    PutMsgPars({product.GetPartNumber()},
               is_mesh ? "VRNStepMsg.Exp.MeshNotWritten" : "VRNStepMsg.Exp.GeometryNotWritten");
  }
  return source;
}

ShapeSource LightShapeSource(std::string_view product_name) {
  // The numbers run on from one export to the next.
  static std::int64_t unnamed_parts = 0;
  Trace(9, kLightObject.trace);
  // A name that SafeFileName leaves alone is used: "Wheel" gives "Wheel.VRNPart". The first name
  // that it would change gives "_NPart1.stp", the next "_NPart2.stp".
  const bool makes_a_file_name = SafeFileName(product_name) == product_name;
  return {.kind = &kLightObject,
          .part = PartKind::kPart,
          .file_name = makes_a_file_name ? Concat(product_name, kLightObject.extension)
                                         : Concat("_NPart", ++unnamed_parts, ".stp")};
}

VRNDocument_var LoadGeometry(VRNProduct& product, const ShapeSource& source) {
  return source.IsLight() ? GetLightGeometry(product) : source.document;
}

}  // namespace pelorin
