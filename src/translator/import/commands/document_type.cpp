/*
 * Opens STEP files as host documents and saves host documents as STEP. Loading resolves the path
 * and any archive, runs the import task and keeps the document it made, to which later requests
 * for the root or edited object are forwarded. Saving keeps no state: it picks an export task by
 * the target's extension and runs it under a compression switch and a conversion context.
 * Exceptions from either direction are caught at the public methods and reported there.
 */
#include "translator/import/commands/document_type.h"

#include "host/base/environment.h"
#include "host/base/registry.h"
#include "host/base/scope_exit.h"
#include "host/step/commands.h"
#include "host/step/tools.h"
#include "translator/export/structure/export_task.h"
#include "translator/import/commands/archive.h"
#include "translator/import/commands/conversion_context.h"
#include "translator/xml_export/export_task.h"

namespace pelorin {
namespace {

const Registered<VRNStpExchangeDocu> kDocumentType({.extends = {"stp", "step", "stpa", "stpZ",
                                                                "stpx", "stpxZ"}});

template <class Task>
HRESULT RunExportTask(VRNDocument* document, const VRNUnicodeString& target) {
  const auto task = New<Task>();
  task->Initialize(document, target);
  return RunTask(*task, ProgressPhase::kWriting, target);
}

}  // namespace

VRNBaseUnknown_var VRNStpExchangeDocu::GetRootObject(std::string_view interface_name) {
  // Asks the created document for the interface; before a file is opened, or if the document lacks
  // it, the answer is null.
  const Var<VRNInit> created = created_document_;
  return created ? created->GetRootObject(interface_name) : nullptr;
}

VRNDocument_var VRNStpExchangeDocu::GetEditedObject() {
  const Var<VRNIEditor> created = created_document_;
  return created ? created->GetEditedObject() : nullptr;
}

HRESULT VRNStpExchangeDocu::CleanUp() {
  auto* const life_cycle = QueryInterface<LifeCycleObject>();
  if (!life_cycle) return E_FAIL;
  life_cycle->Remove();
  return S_OK;
}

void VRNStpExchangeDocu::LoadFromFile(const VRNUnicodeString& path) {
  try {
    if (const auto resolved = VRNGetRealPath(path)) OpenStepFile(*resolved);
  } catch (const std::exception& error) {
    PutError(error);
  }
}

HRESULT VRNStpExchangeDocu::SaveDocumentAs(VRNDocument* document, const VRNUnicodeString& target) {
  try {
    // A target that cannot be resolved is used as given.
    return ConvertToStep(document, VRNGetRealPath(target).value_or(target));
  } catch (const std::exception& error) {
    PutError(error);
    return E_FAIL;
  }
}

void VRNStpExchangeDocu::OpenStepFile(const VRNUnicodeString& path) {
  const ArchiveRoot root(path);
  if (!root.Path()) return;
  const ConversionContext context(Direction::kImport, path);
  VRNPutEnv("VRNDXFromStepImporter", "1");
  // Resets the variable when the import returns early or throws, too, so that it reads "1" only
  // during an import.
  const ScopeExit reset([] { VRNPutEnv("VRNDXFromStepImporter", "0"); });

  VRNDocument_var document = RunImportTask(*root.Path());
  if (!document) return;
  // Reached only with a document in hand, so a failed import does not replace the earlier one.
  created_document_ = std::move(document);
  const Journal* const journal = Journal::Current();
  if (journal && journal->interactive) CreateReportBox(VRNSplitPath(path).FileName());
}

HRESULT VRNStpExchangeDocu::ConvertToStep(VRNDocument* document, const VRNUnicodeString& target) {
  // Declared before the context and so destroyed after it: compression stays on until the export
  // and its report are done.
  const CompressionSwitch compression(target);
  const ConversionContext context(Direction::kExport, target);
  if (!IsXmlPath(target)) return RunExportTask<VRNAsmToStepMonitor>(document, target);
  // The XML export is refused in one-file assembly mode before its task is created; other targets
  // have already returned above.
  if (VRNStepTools::GetAsmForExport() == AssemblyMode::kOneFile) {
    PutMsg("ExportOneFile_stpx");
    return E_FAIL;
  }
  return RunExportTask<VRNNyroToStep>(document, target);
}

}  // namespace pelorin
