/*
 * Runs a whole export for one document and turns its outcome into an HRESULT. Initialize has to
 * come first, as it sets the document and the path that PerformDXTask checks. ExportDocument then
 * prepares the session and sends the document down the assembly or the part route. Failures travel
 * as exceptions up to PerformDXTask, which alone translates them.
 */
#include "translator/export/structure/export_task.h"

#include "host/base/interruption.h"
#include "host/base/scope_exit.h"
#include "host/base/trace.h"
#include "host/exchange/exchange_options.h"
#include "host/exchange/report.h"
#include "host/sdai/session.h"
#include "host/step/tools.h"
#include "translator/export/structure/assembly_modes.h"
#include "translator/export/structure/assembly_transcription.h"
#include "translator/export/structure/file_writing.h"
#include "translator/export/structure/nested_files.h"
#include "translator/export/structure/part_files.h"
#include "translator/export/structure/product_loading.h"

namespace pelorin {
namespace {

// The width is passed in and not taken from the text, and the prefix is repeated so that each of
// the three lines carries it.
void TraceFramed(std::string_view prefix, size_t width, std::string_view text) {
  const std::string frame(width, '*');
  Trace(3, prefix, frame, '\n', prefix, text, '\n', prefix, frame, '\n');
}

void TraceBanner(std::string_view text) { TraceFramed("", text.size(), text); }

// The document in memory is saved nowhere: the file that is written is named.
void ReportFile(FileEvent event, std::string_view path) {
  if (VRNStepTools::IsNewReportRequested() && StaticReport()) {
    StaticReport()->PutReportMsg(event, VRNSplitPath(path).FileName());
  }
}

bool IsAPartDocument(const VRNDocument& document) {
  return document.IsAKindOf(kPartType) || document.IsAKindOf(kShapeType) ||
         document.IsAKindOf("ZQMK") || document.IsAKindOf(kGraphicType);
}

void ExportAssembly(SdaiRepo& repository, VRNDocument& document, const VRNUnicodeString& path,
                    AssemblyMode mode) {
  Trace(3, "TranscriptAssembly (Doc is a kind of VRNProduct)\n");
  VRNProduct& root = document.RootProduct();
  // A product without children is written as one file, whatever mode was asked for. That is why
  // the test below looks at the run's mode and not at the parameter.
  ExportRun run(repository, path, root.GetChildren().empty() ? AssemblyMode::kOneFile : mode);
  TranscriptAssembly(run, root);
  // Needs the tables that TranscriptAssembly has just filled, so the two calls cannot change
  // places.
  if (IsNested(run.mode)) TranscriptAssemblyNested(run, document);
}

void ExportDocument(VRNDocument& document, const VRNUnicodeString& path, AssemblyMode mode) {
  SdaiSession& session = *SdaiSession::CurrentSession();
  SdaiErrorEvent::SetErrorHandler(DefaultErrorHandler);
  session.StartEventLogging();
  // Also runs when the export throws, so neither the logging nor the error handler outlasts this
  // function.
  const ScopeExit stop_logging([&] {
    session.StopEventLogging();
    SdaiErrorEvent::SetErrorHandler(nullptr);
  });
  // Declared after the scope guard and so destroyed before it runs: the repository goes while
  // logging and the handler are still in force.
  const std::unique_ptr<SdaiRepo> repository = session.OpenVolatileModelRepo("REPO");

  ReportFile(FileEvent::kStart, path);
  if (document.IsAKindOf(kProductType)) {
    ExportAssembly(*repository, document, path, mode);
  } else if (IsAPartDocument(document)) {
    Trace(3, "TranscriptPart (Doc is a kind of VRNPart)\n");
    TranscriptPart(*repository, document, document.RootProduct(), path);
  } else {
    TraceFramed("<E> ", 48, "Le document n'est ni un VRNProduct ni un VRNPart");
    PutMsgPars({document.StorageName()}, "VRNStepMsg.Exp.UnsupportedDocument");
    // The user has had the message already, so PerformDXTask only turns this into a return code.
    throw ExportStopped();
  }
  // Reached only on success; after an exception the report has a start without an end.
  ReportFile(FileEvent::kEnd, path);
}

}  // namespace

VRNAsmToStepMonitorBase::VRNAsmToStepMonitorBase() : mode_(VRNStepTools::GetAsmForExport()) {
  ReadLightObjectsSwitch();
}

// Initialize changes settings on this shared instance, so it is given up together with the
// monitor.
VRNAsmToStepMonitorBase::~VRNAsmToStepMonitorBase() { VRNDXNyroQVEXOptions::DeleteInstance(); }

void VRNAsmToStepMonitorBase::Initialize(const VRNDocument_var& document,
                                         VRNUnicodeString output_path) {
  output_path_ = std::move(output_path);
  const bool is_a_model = document && document->IsAKindOf(kModelType);
  // From here on the converted document stands in for a model. A null document stays null and is
  // reported by PerformDXTask.
  document_ = is_a_model ? ConvertTambToNyro(*document) : document;
  VRNDXNyroQVEXOptions& options = VRNDXNyroQVEXOptions::GetInstance();
  const int version = VRNStepTools::GetSTEPInternalVersion();
  // The steps add up: version 2 turns off both computations, version 1 only the first, and version
  // 0 neither.
  if (version >= 1) options.SetQVEXComputeVPonSupplGeom(false);
  if (version >= 2) options.SetQVEXComputeVPonHiddenGeom(false);
}

HRESULT VRNAsmToStepMonitor::PerformDXTask() {
  Trace(3, "Debut de la fonction VRNAsmToStepMonitorBase::PerformDXTask\n");
  if (output_path_.empty() || !document_) {
    // When both are missing, only the missing document is reported.
    PutMsg(document_ ? "VRNStepMsg.Exp.NoTarget" : "VRNStepMsg.Exp.NoDocument");
    return E_FAIL;
  }
  TraceBanner("**                 DEBUT FILE SAVE AS STEP                  **");
  VRNStepTools::InitFlags();
  try {
    ExportDocument(*document_, output_path_, mode_);
  } catch (const ExportStopped&) {
    // A writer that the user stopped stops the export so too.
    return IsInterruptionAsked() ? E_ABORT : E_FAIL;
  } catch (const VRNInterrupted&) {
    return E_ABORT;  // nothing failed, and the command says so once
  } catch (const std::exception& error) {
    // Unlike the two cases above, this one puts the error's own text, since nothing here shows
    // that it was reported before.
    Trace(3, "<E> Erreur capturee dans VRNAsmToStepMonitorBase::PerformDXTask\n");
    PutError(error);
    return E_FAIL;
  }
  Trace(3, "Fin de la fonction VRNAsmToStepMonitorBase::PerformDXTask\n");
  TraceBanner("**                  FIN FILE SAVE AS STEP                   **");
  return S_OK;
}

}  // namespace pelorin
