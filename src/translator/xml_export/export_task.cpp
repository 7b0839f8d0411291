/*
 * Runs one export: Initialize stores document and target, PerformDXTask turns a standard exception
 * into a message and E_FAIL, and Export fills the output component and saves it.
 */
#include "translator/xml_export/export_task.h"

#include "host/base/registry.h"
#include "host/step/tools.h"
#include "translator/xml_export/output_document.h"

namespace pelorin {

void VRNNyroToStep::Initialize(VRNDocument* document, VRNUnicodeString target) {
  document_ = document;
  target_ = std::move(target);
  status_ = 0;
}

HRESULT VRNNyroToStep::PerformDXTask() {
  if (!document_) return E_FAIL;
  try {
    return Export();
  } catch (const std::exception& error) {
    PutError(error);
    return E_FAIL;
  }
}

HRESULT VRNNyroToStep::Export() {
  if (!ArePartWriterSettingsSound(target_)) return E_FAIL;
  const VRNIExchangeLogError_var log = GetExchangeErr();
  const VRNIExchangeInputDocument_var input = document_.get();
  if (input) {
    if (log) input->SetLogError(log);
    input->SetOption("QVEX_EXPORT_EXACT_GEOMETRY", "TRUE");
    input->SetOption("QAN_AnnotationGroup_Geometries", "True");
  }
  const auto output = VRNInstantiateComponent<VRNIExchangeOutputDocument>(kXmlOutputDocument);
  if (!output) return E_FAIL;
  // Inch units only bring a message; the export goes on.
  if (VRNStepTools::GetUnit() == OutputUnit::kInch) PutMsg("VRNStepMsg.Exp.WrongUnitForStpx");
  if (log) output->SetLogError(log);
  output->Initialize();
  // This must follow Initialize, whose mode decides how names are reserved, and precede Import,
  // where parts take file names that must not clash with the target's.
  if (auto* const ours = output->QueryInterface<VRNStepXMLOutputDocument>()) {
    ours->ReserveTarget(target_);
  }
  HRESULT result = output->Import(input);
  // A failed Import skips SaveAs and its result is returned.
  if (Succeeded(result)) result = output->SaveAs(target_);
  return result;
}

}  // namespace pelorin
