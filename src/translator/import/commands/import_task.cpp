/*
 * Runs one import from path to host document. The opened input is either an assembly, which the
 * structure translator builds, or a part, which goes down one of four roads: mesh, Kvdoc file,
 * empty part or part writer. Every part road passes its result through one finishing step for
 * attributes and name, and every road leaves its document in the shared member that the status
 * getters read. Errors travel as exceptions up to the task's entry point, which turns them into
 * messages and a result. Geometric validation comes last, on a document that already exists.
 */
#include "translator/import/commands/import_task.h"

#include "host/base/environment.h"
#include "host/base/files.h"
#include "host/base/interruption.h"
#include "host/base/registry.h"
#include "host/base/trace.h"
#include "host/exchange/annotation_representation.h"
#include "host/exchange/part_transfer.h"
#include "host/exchange/progress.h"
#include "host/exchange/report.h"
#include "host/exchange/structure_translator.h"
#include "host/step/tools.h"
#include "translator/import/commands/import_input.h"
#include "translator/import/reader/input_document.h"
#include "translator/import/reader/part_validation.h"
#include "translator/import/reader/product_objects.h"

namespace pelorin {
namespace {

constexpr std::string_view kAnnotationsOption = "QVEX_3D_ANNOTATIONS";

// The underline length is counted by hand: 34 for "Lecture d'un fichier STEP par QVEX". Change it
// along with the text.
void TraceHeading(int level, std::string_view text, size_t underline) {
  Trace(level, text, "\n", VRNUnicodeString(underline, '-'), "\n");
}

// The translator and the part writer spell the levels differently.
NamedText AnnotationsOption(const char* semantic, const char* graphic) {
  // The import level overrules this choice: at kNone the option is "FALSE" even when semantic
  // annotations are switched on.
  const char* level = VRNStepTools::AreSemanticAnnotationsImported() ? semantic : graphic;
  return {VRNUnicodeString(kAnnotationsOption),
          VRNStepTools::AreAnnotationsImported() != AnnotationLevel::kNone ? level : "FALSE"};
}

// Only annotations that link to geometry need the writer to track it.
NamedTexts GraphicAnnotationOptions(VRNIExchangeInputDocument& input) {
  const auto annotations = input.Representation<VRNIExchangeTessellatedAnnotationRepresentation>(
      kTessellatedAnnotationKind);
  std::vector<int> linked;
  if (!annotations || Failed(annotations->GetAllLinkedGeometry(linked)) || linked.empty())
    return {};
  return {{"3D_annotations_AffectedGeometryVP", "True"},
          {"Qvex_Enable_Graphic_Pmi", "True"},
          {"EdgesTrackerMode", "True"}};
}

void MarkInReport(FileEvent event, const VRNUnicodeString& path) {
  if (VRNReport* report = StaticReport(); report && VRNStepTools::IsNewReportRequested()) {
    report->PutReportMsg(event, VRNSplitPath(path).FileName());
  }
}

void SumUpChecks() {
  // Without one of these options nothing can have been checked, and there is no status to sum up.
  const bool may_have_checked = VRNStepTools::IsImportGVP() || VRNStepTools::AreUDAImported() ||
                                VRNStepOptions::AnnotationsImportRequested();
  if (VRNReport* report = StaticReport(); report && may_have_checked) {
    report->PutMsgPropertiesStatus();
  }
}

// A file of several products, read as one part, has no identification but its own name.
void SetPartAttributes(VRNDocument& document, VRNStepSdaiLink* link, const VRNUnicodeString& name) {
  ProductProperties& properties = document.RootProduct().Properties();
  const std::optional<ProductProperties> attributes =
      link ? link->GetPartAttributes() : std::nullopt;
  if (!attributes) {
    // A part number that the document already has is kept; the file name only fills a gap.
    if (properties.part_number.empty()) properties.part_number = name;
    return;
  }
  // This replaces all the properties at once, so the user properties must be set after it or they
  // would be lost.
  properties = *attributes;
  if (!VRNStepTools::AreUDAImported()) return;
  properties.user_properties = TakeUserProperties(*link->GetProd(0), UdaKind::kProduct);
  document.content.user_properties = TakeUserProperties(*link->GetProd(0), UdaKind::kPart);
}

// Hands the values measured by the translator to the link's part records, then lets the link
// compute and check the assembly from them. With validation import off the loop does not run at
// all, but the final call is still made.
ValidationStatus CheckAssembly(VRNStepSdaiLink& link, VRNProductStructureTranslator& translator) {
  for (int rank = 0; VRNStepTools::IsImportGVP() && rank < link.GetProdSize(); ++rank) {
    VRNStpAsmProd& product = *link.GetProd(rank);
    if (product.isAPart != ProductRole::kPart) continue;
    const auto computed = translator.GetGvpComputed(product.Name);
    // The translator measures exact geometry only: a mesh that is exact geometry, as faceted
    // B-reps read as meshes are, was measured when it was read.
    if (computed &&
        (computed->properties.IsInitialized() || !product.GvpComputed.IsInitialized())) {
      product.GvpComputed = computed->properties;
      product.GvpStatus = computed->status;
    }
  }
  return link.ComputeAndCheckGvpAssembly();
}

// Null unless the file's one product stands for a Kvdoc file and their reader is installed.
VRNIExchangeInputDocument_var OpenKvdocOf(VRNStepSdaiLink* link) {
  constexpr size_t kShortestName = 4;
  if (!link || !IsEnvSet("VRNDXImpExpStepWithkvdoc")) return nullptr;
  const VRNStpAsmProd* root = link->GetProd(link->GetRootRank());
  const VRNUnicodeString name = root ? root->ReferenceName() : "";
  // The search starts at position 4, so at least four characters must precede the extension:
  // "abcd.kvdoc" matches and "abc.kvdoc" does not.
  if (name.find(".kvdoc", kShortestName) == VRNUnicodeString::npos) return nullptr;
  auto kvdoc = VRNInstantiateComponent<VRNIExchangeInputDocument>("VRNKVDOCQVEXInputDocument");
  if (kvdoc) kvdoc->Initialize(link->FileDirectory + name);
  return kvdoc;
}

VRNIExchangeOutputDocument_var CreateVRNQVEXToNyroDocument(std::string_view kind) {
  auto converter = VRNInstantiateComponent<VRNIExchangeOutputDocument>(kind);
  // Throwing, rather than returning null, lets the task's entry point report the missing converter
  // by name and fail.
  if (!converter) throw VRNError(Concat("The Kvdoc converter \"", kind, "\" is not installed."));
  return converter;
}

}  // namespace

void VRNStepToNyro::Initialize(const VRNUnicodeString& path,
                               const VRNUnicodeString& output_directory) {
  path_ = path;
  output_directory_ = output_directory;
}

HRESULT VRNStepToNyro::PerformDXTask() {
  TraceHeading(3, "Lecture d'un fichier STEP par QVEX", 34);
  VRNStepTools::SetQVEXQANAnnotationGroupGeometry(true);
  // Compared after the import to see whether the user has been told anything. If the count went
  // from 2 to 3, the general "NoDocument" message is left out; it is still added when an exception
  // ended the import without a document.
  const int errors_before = ErrorsSaid();
  bool failed = false;
  try {
    Import();
  } catch (const VRNInterrupted&) {
    // said once, by the command
  } catch (const std::exception& error) {
    Trace(3, "<E> Exception capturee dans VRNStepToNyro::PerformDXTask\n");
    PutError(error);
    failed = true;
  }
  // The controller is asked even when no exception came, since an import can also return early on
  // an interruption. A finished document is dropped as well.
  if (VRNDisplayAdvController::IsInterrupted()) {
    document_ = nullptr;
  } else if (!document_ && (failed || ErrorsSaid() == errors_before)) {
    PutMsgPars({path_}, "VRNStepMsg.Imp.NoDocument");
  }
  return document_ && !failed ? S_OK : E_FAIL;
}

void VRNStepToNyro::Import() {
  const std::optional<ImportInput> input = OpenImportInput(path_);
  if (!input) return;
  MarkInReport(FileEvent::kStart, path_);
  input->is_an_assembly ? ImportAssembly(*input) : ImportPart(*input);
  // For an assembly this is the second close, as ImportAssembly has already closed the document to
  // get its attribute checks done.
  input->document->Close();
  MarkInReport(FileEvent::kEnd, path_);
  SumUpChecks();
}

void VRNStepToNyro::ImportAssembly(const ImportInput& input) {
  TraceHeading(2, "Le fichier contient un assemblage", 33);
  VRNProductStructureTranslator translator(DocumentPath(kProductType));
  translator.SetConversionOptions({AnnotationsOption("semantic", "graphic")});
  translator.SetNoComponents(VRNStepOptions::NoComponents());
  if (translator.Import(*input.document) == S_OK) document_ = translator.GetNyroDocument();
  input.document->Close();  // which checks the attributes, before the geometry is checked
  if (document_ && input.link) SetGvpStatus(CheckAssembly(*input.link, translator));
}

// The order of the cases matters. A mesh goes first because it can do without a link, while the
// roads below all use it.
void VRNStepToNyro::ImportPart(const ImportInput& input) {
  const PartShape shape = ShapeOfPart(*input.document);
  NamedTexts options = GraphicAnnotationOptions(*input.document);
  if (shape == PartShape::kMesh) return ImportTessellatedPart(input, std::move(options));
  if (!input.link) return;  // the light reader serves structures and meshes only

  TraceHeading(2, "Le fichier contient une Part", 28);
  // Asked before the empty case, so that a file without a shape of its own still gets the geometry
  // of the Kvdoc file it names.
  if (const VRNIExchangeInputDocument_var kvdoc = OpenKvdocOf(input.link)) {
    AddTessellationOptions(options);
    const auto converter = CreateVRNQVEXToNyroDocument("HexaformProductStructure");
    return FinishPart(RunWriter(*converter, kvdoc, options), input);
  }
  if (shape == PartShape::kNone) return ImportEmptyPart(input);

  if (!output_directory_.empty()) options.push_back({"OutputDir", output_directory_});
  options.push_back(AnnotationsOption("Semantic", "Graphic"));
  FinishPart(WritePart(input.document, options), input);
  if (document_ && shape == PartShape::kExact) {
    SetGvpStatus(CheckGeometricProperties(*input.link));
  }
}

// Without a product there is no document. In the other two cases the message is followed by an
// empty part that carries the file's attributes and name, so the task can still return S_OK.
void VRNStepToNyro::ImportEmptyPart(const ImportInput& input) {
  const VRNStpAsmProd* product = input.link->GetProd(0);
  if (!product) return PutMsgPars({path_}, "VRNStepMsg.Imp.NothingInFile");
  if (product->IsExternal()) {
    PutMsgPars({product->Name, product->ReferenceName()}, "VRNStepMsg.Imp.UnreadableFile");
  } else {
    PutMsgPars({product->Name}, "VRNStepMsg.Imp.EmptyProduct");
  }
  FinishPart(VRNDocumentServices::New(kPartType), input);
}

// The mesh is a document of its own, which is saved when the product that holds it is.
void VRNStepToNyro::ImportTessellatedPart(const ImportInput& input, NamedTexts options) {
  FinishPart(WriteMesh(input.document, std::move(options)), input);
  if (!document_) return;
  if (input.link && input.step && input.step->IsExactMesh()) {
    SetGvpStatus(CheckGeometricPropertiesOfMesh(*input.link));
  }
  // The finishing step has left the mesh in the member. It stays there until the product around it
  // is complete, so an exception in between leaves the mesh as the result.
  const VRNDocument_var mesh = document_;
  VRNDocument_var document = VRNDocumentServices::New(kProductType);
  document->Rename(DocumentPath(kProductType));
  VRNProduct& root = document->RootProduct();
  root.Properties().part_number = VRNSplitPath(path_).name;

  // Two products of one name would be taken for the same when they are exported.
  VRNUnicodeString& mesh_name = mesh->RootProduct().Properties().part_number;
  // For "bolt.stp" the product is "bolt". A mesh also called "bolt" becomes "bolt_1", and its
  // instance "bolt_1.1".
  if (mesh_name == root.GetPartNumber()) mesh_name += "_1";
  root.AddInstance(&mesh->RootProduct(), {.name = mesh_name + ".1"});
  document_ = std::move(document);
}

void VRNStepToNyro::FinishPart(VRNDocument_var document, const ImportInput& input) {
  document_ = std::move(document);
  if (!document_) return;
  SetPartAttributes(*document_, input.link, VRNSplitPath(path_).name);
  // The name follows the document's actual type, which the writer decides, not the type that the
  // road expected.
  document_->Rename(DocumentPath(document_->GetType()));
}

VRNUnicodeString VRNStepToNyro::DocumentPath(std::string_view type) const {
  const PathParts file = VRNSplitPath(path_);
  return VRNMakePath(output_directory_.empty() ? file.directory : output_directory_,
                     Concat(file.name, '.', type));
}

void VRNStepToNyro::SetGvpStatus(ValidationStatus status) {
  // No verdict leaves the earlier value, at first kNotChecked. Every status other than kPassed
  // counts as a difference.
  if (status == ValidationStatus::kNone) return;
  gvp_status_ = status == ValidationStatus::kPassed ? GvpStatus::kMatched : GvpStatus::kDiffers;
}

VRNUnicodeString VRNStepToNyro::GetExtentionFile() const {
  return VRNUnicodeString(document_ ? document_->GetType() : kPartType);
}

}  // namespace pelorin
