/*
 * Exports an assembly by walking its structure once and then working from the tables that the walk
 * filled. TranscriptAssembly sets the order: presentation tables are opened, the structure is
 * written, warnings are given, part files are written, and the main file is completed and closed.
 * The stages share an ExportRun, whose mode decides which of them apply. In the nested modes the
 * main file is neither completed nor closed here.
 */
#include "translator/export/structure/assembly_transcription.h"

#include <algorithm>

#include "host/base/trace.h"
#include "host/exchange/progress.h"
#include "host/exchange/report.h"
#include "host/step/tools.h"
#include "translator/export/pmi/pmi_exporter.h"
#include "translator/export/structure/assembly_modes.h"
#include "translator/export/structure/assembly_validation.h"
#include "translator/export/structure/external_references.h"
#include "translator/export/structure/part_content.h"
#include "translator/export/structure/part_files.h"
#include "translator/export/structure/product_loading.h"
#include "translator/export/structure/structure_walk.h"
#include "translator/export/structure/styling.h"
#include "translator/export/structure/user_attributes.h"

namespace pelorin {
namespace {

// The root must be the first product added, because WriteShapeOfRoot takes the front row for it.
VRNAsmStpProd& AddRootRow(ExportRun& run, const OutputModel& file, VRNProduct& root) {
  VRNAsmStpProd row{.product = &root, .name = root.GetPartNumber(), .instances = file.Root()};
  // Geometry of its own stays in the root's file, unless it has to be a Kvdoc file.
  const VRNDocument* shape = root.GetShapeDocument();
  // Only when all of these hold does the row get a source here. Otherwise the source keeps its
  // default, and WriteShapeOfRoot looks for the geometry later.
  if (shape && shape->IsAKindOf(kGraphicType) && WritesPartFiles(run.mode) && IsKvdocRequested()) {
    row.source = FindShapeSource(root, run.mode);
  }
  PutReportAsm(AsmItem::kProduct, AsmStatus::kGood);
  return run.tables.AddProduct(std::move(row));
}

void WalkStructure(ExportRun& run, OutputModel& file, VRNProduct& root) {
  // The mode is changed before the visibility test, which is the first pass through the structure.
  if (IsCacheOn()) ChangeWorkMode(root, WorkMode::kProdMode);
  VisibilityRecords visibility;
  visibility.TestVisiProduct(root);
  if (run.mode != AssemblyMode::kFilePerPart && !IsNested(run.mode)) {
    VRNDisplayAdvController::SetNbParts(visibility.PartCount());
  }
  // The root's row is an argument, so it is in the table before the walk can add any other
  // product.
  WriteProductStructure(run, file, visibility, AddRootRow(run, file, root));
}

// Needs the finished occurrence table, so it runs after the walk. Each message is put at most
// once, however many occurrences it concerns.
void WarnOfWhatIsNotCarried(ExportRun& run) {
  const auto any_occurrence = [&](auto has) {
    return std::ranges::any_of(run.tables.Nodes(), has);
  };
  if (!CanWriteExternalRefs() && (run.mode == AssemblyMode::kFilePerPart || IsNested(run.mode))) {
    PutMsg("VRNStepMsg.Exp.NoExternalReferences");
  }
  if (IsNested(run.mode) && VRNStepOptions::InstanceStyling() &&
      any_occurrence([](const VRNAsmStpNode& node) { return node.colour.has_value(); })) {
    PutMsg("VRNStepMsg.Exp.OccurrenceColoursNotWritten");
  }
  if (VRNStepTools::AreUDAExported() && any_occurrence([](const VRNAsmStpNode& node) {
        return !node.occurrence->user_properties.empty();
      })) {
    PutMsg("VRNStepMsg.Exp.OccurrenceAttributesNotWritten");
  }
  if (!VRNStepOptions::InForce().writing.shown_only &&
      any_occurrence([](const VRNAsmStpNode& node) { return !node.occurrence->shown; })) {
    PutMsg("VRNStepMsg.Exp.HiddenWrittenAsShown");
  }
}

void CompleteMainFile(ExportRun& run, const OutputModel& file, VRNProduct& root) {
  // Has to precede the validation: it assigns the root's gvp, while ComputeGvpAssembly adds the
  // children's to it. The other way round, the sums would be overwritten.
  WriteShapeOfRoot(run, file);
  GenerateUDA(file.Model(), file.Root(), root, root.GetShapeDocument());
  if (TheValidationSettings().IsOn() && WritesWholeAssembly(run.mode)) {
    ComputeGvpAssembly(file, run.tables);
  }
  if (VRNStepOptions::InstanceStyling()) GenerateInstanceStyling(file, run.tables.Nodes());
  ClosePresentationTables(file);
  CreateDefaultSavedView(file.Model(), file.Root().shape, file.Root().context, true);
}

}  // namespace

void TranscriptAssembly(ExportRun& run, VRNProduct& root) {
  const ScopedTrace trace(
      {5, "\nDebut de la fonction VRNAsmToStepMonitorBase::TranscriptAssembly\n"},
      {5, "fin de la fonction VRNAsmToStepMonitorBase::TranscriptAssembly\n"},
      {3, "<E> Erreur dans VRNAsmToStepMonitorBase::TranscriptAssembly\n"});
  const bool is_the_main_file = !IsNested(run.mode);
  OutputModel file(run.repository, root, FileRoot::kAssembly);
  OpenPresentationTables(file);
  WalkStructure(run, file, root);
  WarnOfWhatIsNotCarried(run);
  // The nested modes pass no main file, since their model is not kept.
  if (WritesPartFiles(run.mode)) WritePartFiles(run, is_the_main_file ? &file : nullptr);
  if (is_the_main_file) CompleteMainFile(run, file, root);
  // Both traces come before the model is closed, because TraceNodes reads labels from its
  // instances.
  run.tables.TraceProducts();
  run.tables.TraceNodes();
  if (is_the_main_file) file.CloseSDAIModel(run.output_path);
}

void WriteShapeOfRoot(ExportRun& run, const OutputModel& file) {
  VRNAsmStpProd& root = run.tables.Products().front();
  // A Kvdoc root is only referred to by file name; none of its geometry enters this model.
  if (root.source.part == PartKind::kKvdoc) {
    GenerateExternalRef(file.Model(), root, run.FileOf(root), kNativeFormat);
    return;
  }
  // Asks as if for one file, whatever the mode of the run, because the root's own geometry belongs
  // in the file at hand. Any source other than a part writes nothing.
  const ShapeSource source = FindShapeSource(*root.product, AssemblyMode::kOneFile);
  if (source.part == PartKind::kPart) {
    root.gvp = WritePartContent({*source.document, root.name, file, file.Root()});
  }
}

}  // namespace pelorin
