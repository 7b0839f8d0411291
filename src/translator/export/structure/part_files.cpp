/*
 * Writes the parts of an export, one file for each. WritePartFiles walks the product rows and
 * passes each part to WritePartFile, which either converts a mesh document or loads the geometry
 * and hands it to TranscriptPart. That function builds, fills and closes a model of its own, and
 * the properties measured on the way are kept in the part's row.
 */
#include "translator/export/structure/part_files.h"

#include <algorithm>

#include "host/base/environment.h"
#include "host/base/registry.h"
#include "host/base/scope_exit.h"
#include "host/base/trace.h"
#include "host/exchange/progress.h"
#include "host/exchange/report.h"
#include "host/exchange/validation_report.h"
#include "host/step/properties/validation_writer.h"
#include "host/step/tools.h"
#include "translator/export/structure/file_writing.h"
#include "translator/export/structure/part_content.h"
#include "translator/export/structure/product_loading.h"
#include "translator/export/structure/styling.h"
#include "translator/export/structure/user_attributes.h"

namespace pelorin {
namespace {

void WritePartProperties(const OutputModel& file, const VRNDXGvp& gvp) {
  // WritePartContent returns empty properties when it measured no geometry, and nothing is written
  // for them.
  if (!VRNStepTools::IsGVPRequested() || !gvp.HasGeometry()) return;
  VRNStepWriteServices::CreeGvp(file.Model(), file.Root().context, file.Root().shape, gvp, "Part",
                                GvpOwner::kPart);
  PutCharMsg(Concat('\n', VRNMsgCatalog::BuildMessage("VRNStepMsg.Exp.GVPofPart").text));
  PutMsgGeometricProperties(ValueOrigin::kMeasured, gvp);
}

bool ConvertToKvdoc(VRNDocument& mesh, const VRNUnicodeString& path) {
  VRNPutEnv("HEXAFORMQDOCCONVERTER", "1");
  // Puts the variable back on every way out, including the early return when there is no writer.
  const ScopeExit reset([] { VRNPutEnv("HEXAFORMQDOCCONVERTER", "0"); });
  const auto writer =
      VRNInstantiateComponent<VRNIExchangeOutputDocument>("HexaformProductStructure");
  if (!writer) return false;
  const VRNIExchangeInputDocument_var input = &mesh;
  if (input) input->Initialize("");

  const NamedTexts options = {{"Output_data_format", "kvdoc"},
                              {"Geometry_type", "xmlmesh"},
                              {"Generated_data_directory", VRNSplitPath(path).directory}};
  // The first step that fails skips the rest, so SaveAs runs only after a successful import. Both
  // Close calls below run either way.
  const bool saved = Succeeded(writer->Initialize()) &&
                     Succeeded(writer->SetConversionOptions(options)) &&
                     Succeeded(writer->Import(input)) && Succeeded(writer->SaveAs(path));
  writer->Close();
  if (input) input->Close();
  return saved;
}

void WritePartFile(ExportRun& run, VRNAsmStpProd& part, const OutputModel* assembly_file) {
  Trace(6, "Le produit No ", part.row, " est une part\n");
  const VRNUnicodeString path = run.PathOf(part);
  if (part.source.part == PartKind::kKvdoc) {
    // An interruption is said once, by the command.
    if (ConvertToKvdoc(*part.source.document, path) || VRNDisplayAdvController::IsInterrupted()) {
      return;
    }
    PutMsgPars({path}, "VRNStepMsg.Exp.KvdocNotWritten");
    throw ExportStopped();
  }
  const VRNDocument_var geometry = LoadGeometry(*part.product, part.source);
  if (!geometry) {
    Trace(5, "<E> Echec lors de la recuperation du document\n");
    return;
  }
  Trace(6, "Nom du fichier a convertir ", part.source.file_name, '\n');
  Trace(3, "Traitement document standard : ", path, '\n');
  // The row's instances are those in the assembly's file; TranscriptPart ignores them when there
  // is no such file.
  part.gvp = TranscriptPart(run.repository, *geometry, *part.product, path, assembly_file,
                            &part.instances);
}

}  // namespace

VRNDXGvp TranscriptPart(SdaiRepo& repository, VRNDocument& document, VRNProduct& product,
                        std::string_view path, const OutputModel* assembly_file,
                        const ProductInstances* in_assembly) {
  const ScopedTrace trace({4, "Entree dans VRNAsmToStepMonitorBase::TranscriptPart\n"},
                          {4, "Sortie de VRNAsmToStepMonitorBase::TranscriptPart\n"});
  OutputModel file(repository, product, FileRoot::kPart);
  // The tables have to be open while the content is written and closed before the model is, since
  // CloseSDAIModel deletes it. The attributes and properties must also be in the model by then.
  OpenPresentationTables(file);
  const VRNDXGvp gvp = WritePartContent({document, product.GetPartNumber(), file, file.Root(),
                                         assembly_file, assembly_file ? in_assembly : nullptr});
  ClosePresentationTables(file);
  GenerateUDA(file.Model(), file.Root(), product, &document);
  WritePartProperties(file, gvp);
  file.CloseSDAIModel(path);
  return gvp;
}

void WritePartFiles(ExportRun& run, const OutputModel* assembly_file) {
  Trace(2, "Transcript Assembly : Traitement des references externes\n");
  std::deque<VRNAsmStpProd>& products = run.tables.Products();
  // Counted beforehand so that the progress display knows its total: five rows with three parts
  // give 3.
  const auto parts = std::ranges::count_if(products, &VRNAsmStpProd::IsAPart);
  Trace(5, "Transcript Assembly : ", products.size(), " products et ", parts, " parts a traiter\n");
  VRNDisplayAdvController::SetNbParts(static_cast<int>(parts));

  for (VRNAsmStpProd& row : products) {
    Trace(6, "produit No ", row.row, " \n");
    // Checked before each row, so files already written stay and the remaining parts are left out.
    if (VRNDisplayAdvController::IsInterrupted()) return;
    // Read before the part is written, because UnloadIfChanged needs the mode from before the load
    // to tell whether it changed.
    const WorkMode work_mode = GetWorkMode(*row.product);
    Trace(6, "le produit est en ", NameOf(work_mode), " \n");
    if (!row.IsAPart()) continue;
    VRNDisplayAdvController::SetComment(row.name);
    WritePartFile(run, row, assembly_file);
    UnloadIfChanged(*row.product, work_mode);
    // Also reached for a part skipped for want of geometry, so the display still arrives at its
    // total.
    VRNDisplayAdvController::EndTransferPart();
  }
}

}  // namespace pelorin
