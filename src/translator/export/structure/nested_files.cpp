#include "translator/export/structure/nested_files.h"

#include "host/base/trace.h"
#include "host/exchange/messages.h"
#include "host/exchange/progress.h"
#include "host/step/tools.h"
#include "translator/export/structure/assembly_modes.h"
#include "translator/export/structure/assembly_transcription.h"
#include "translator/export/structure/assembly_validation.h"
#include "translator/export/structure/external_references.h"
#include "translator/export/structure/file_writing.h"
#include "translator/export/structure/styling.h"
#include "translator/export/structure/user_attributes.h"

namespace pelorin {
namespace {

// Peers know these format names, odd as some are beside AP203.
constexpr std::string_view kAp242Format = "STEP AP242";
constexpr std::string_view kAssemblyFormat = "STEP AP214 CC6";

std::string_view FormatOfAssembly(VRNProduct& product) {
  if (VRNStepTools::IsAP242Requested()) return kAp242Format;
  if (product.GetReferenceProduct()) return kAssemblyFormat;
  const bool is_ap203 = VRNStepTools::IsAP203Requested();
  switch (GetProductNameFromReferencePath(product).file) {
    case ReferencedFile::kPart:
      return is_ap203 ? "STEP AP203" : "STEP AP214";
    case ReferencedFile::kProduct:
      return is_ap203 ? "STEP AP203 CC06" : "STEP AP214 CC06";
    case ReferencedFile::kOther:
      break;
  }
  return kAssemblyFormat;
}

bool IsInlined(const VRNAsmStpProd& product, AssemblyMode mode) {
  return product.is_a_component && InlinesComponents(mode);
}

void ReferToNativePart(SdaiModel& model, const VRNAsmStpProd& part) {
  GenerateExternalRef(model, part, GetPartRefName(part), part.source.kind->format);
}

// The file of one assembly.
class AssemblyFile {
 public:
  AssemblyFile(ExportRun& run, VRNAsmStpProd& assembly, int number)
      : run_(run),
        assembly_(assembly),
        number_(number),
        file_(run.repository, *assembly.product, FileRoot::kAssembly) {}

  void GenerateProductStepFileNested() {
    const ScopedTrace trace(
        {}, {5, "fin de la fonction VRNAsmToStepMonitor::GenerateProductStepFileNested\n"},
        {3, "<E> Erreur dans VRNAsmToStepMonitor::GenerateProductStepFileNested\n"});
    const bool is_root = assembly_.row == 0;
    MajProduct(assembly_, file_.Root());
    GenerateStpNested(assembly_);
    if (is_root) {
      OpenPresentationTables(file_);
      WriteShapeOfRoot(run_, file_);
      ClosePresentationTables(file_);
    }
    WriteProperties(assembly_);
    file_.CloseSDAIModel(is_root ? run_.output_path : run_.PathOf(assembly_));
  }

 private:
  void MajProduct(VRNAsmStpProd& product, const ProductInstances& instances) const {
    product.instances = instances;
    product.flag = number_;
  }

  void GenerateStpNested(const VRNAsmStpProd& parent) {
    for (const VRNAsmStpNode* node : parent.children) {
      if (!node->is_visible) continue;
      if (node->child->flag != number_) GenerateProductNested(*node->child);
      WriteOccurrence(file_.Model(), *node->occurrence, parent.instances, node->child->instances);
    }
  }

  void GenerateProductNested(VRNAsmStpProd& child) {
    MajProduct(child, file_.AddProduct(*child.product, child.name, ShapeLocation::kExternal));
    if (child.is_a_component) WriteProperties(child);
    const bool is_inlined = IsInlined(child, run_.mode);
    if (!is_inlined && !IsLeftOut(child)) ReferToFileOf(child);
    // The file of a part has no room for children.
    if (is_inlined || child.IsAPart()) GenerateStpNested(child);
  }

  // The root's file alone names the file of a child only when it is there beside it and holds
  // that child, as it does when the root's file is written back among the files of its children:
  // a name of a file that is not there would be a reference that no reader can follow, and one of
  // a file that holds something else would bring that in the child's place. A child that was never
  // loaded is known by its file's name alone, and that file is taken under the same rule.
  bool IsLeftOut(VRNAsmStpProd& child) {
    if (run_.mode != AssemblyMode::kRootOnly) return false;
    const std::optional<VRNUnicodeString> found = FileFoundFor(run_.PathOf(child));
    if (found && HoldsAsRoot(*found, child.name)) return false;
    PutMsgPars({run_.output_path, child.name, found ? *found : run_.FileOf(child)},
               found ? "VRNStepMsg.Exp.RootOnlyOtherFile" : "VRNStepMsg.Exp.RootOnlyWithoutFile");
    return true;
  }

  void ReferToFileOf(VRNAsmStpProd& child) {
    SdaiModel& model = file_.Model();
    if (!child.IsAPart()) {
      GenerateExternalRef(model, child, run_.FileOf(child), FormatOfAssembly(*child.product));
    } else if (run_.mode == AssemblyMode::kNestedNative) {
      ReferToNativePart(model, child);
    } else if (run_.mode == AssemblyMode::kShattered) {
      GenerateExternalRef(model, child, run_.FileOf(child), kAssemblyFormat);
    } else {
      ReferToPartFile(run_, model, child);
    }
  }

  void WriteProperties(const VRNAsmStpProd& product) const {
    if (VRNStepOptions::AssemblyPropertiesRequested()) ComputeAssemblyProperties(file_, product);
    GenerateUDA(file_.Model(), product.instances, *product.product,
                product.product->GetShapeDocument());
  }

  ExportRun& run_;
  VRNAsmStpProd& assembly_;
  const int number_;
  OutputModel file_;
};

// A STEP file that holds nothing but a product which refers to its native document.
void GenerateProductFullyShattered(ExportRun& run, VRNAsmStpProd& part) {
  const ScopedTrace trace(
      {}, {5, "fin de la fonction VRNAsmToStepMonitor::GenerateProductFullyShattered\n"},
      {3, "<E> Erreur dans VRNAsmToStepMonitor::GenerateProductFullyShattered\n"});
  OutputModel file(run.repository, *part.product, FileRoot::kStub);
  part.instances = file.Root();
  ReferToNativePart(file.Model(), part);
  GenerateUDA(file.Model(), file.Root(), *part.product, part.source.document.get());
  file.CloseSDAIModel(run.PathOf(part));
}

}  // namespace

void TranscriptAssemblyNested(ExportRun& run, VRNDocument& document) {
  const ScopedTrace trace(
      {5, "\nDebut de la fonction VRNAsmToStepMonitor::TranscriptAssemblyNested\n"}, {},
      {3, "<E> Erreur dans VRNAsmToStepMonitor::TranscriptAssemblyNested\n"});
  if (SavesNativeParts(run.mode)) VRNDocumentServices::SaveLinkedParts(document, run.folder);

  int files = 0;
  for (VRNAsmStpProd& row : run.tables.Products()) {
    if (row.row == 0 || !(row.IsAPart() || IsInlined(row, run.mode))) {
      AssemblyFile(run, row, ++files).GenerateProductStepFileNested();
    } else if (run.mode == AssemblyMode::kShattered) {
      GenerateProductFullyShattered(run, row);
    }
    if (run.mode == AssemblyMode::kRootOnly || VRNDisplayAdvController::IsInterrupted()) return;
  }
}

}  // namespace pelorin
