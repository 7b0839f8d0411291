// Saving: the XML files, then a Part 21 file for each part's geometry.
#include <unordered_set>

#include "host/base/registry.h"
#include "host/exchange/progress.h"
#include "host/exchange/report.h"
#include "translator/export/structure/export_task.h"
#include "translator/export/structure/product_loading.h"
#include "translator/xml_export/output_document.h"

namespace pelorin {

namespace {

// The host's cache mode loads a product for editing only while its file is written.
class EditModeScope {
 public:
  // The scope holds only a reference to the root product, so the document has to outlive it. With
  // the cache off neither end of the scope changes a mode.
  explicit EditModeScope(VRNDocument& document) : product_(document.RootProduct()) {
    if (IsCacheOn()) ChangeWorkMode(product_, WorkMode::kEditMode);
  }
  // A copy would run the destructor a second time, and the first of the two would take the product
  // out of edit mode while its file is still being written.
  EditModeScope(const EditModeScope&) = delete;
  EditModeScope& operator=(const EditModeScope&) = delete;
  // Runs on every way out of the block, so the early returns of WritePartWithNamedWriter need no
  // mode change of their own.
  ~EditModeScope() {
    if (IsCacheOn()) ChangeWorkMode(product_, WorkMode::kVisuMode);
  }

 private:
  VRNProduct& product_;
};

// A file whose writing the user stopped has not failed, and is not counted: the command says once
// that it was interrupted.
bool Stopped(HRESULT written) {
  // A failure counts as a stop while the interruption is set, whatever its code. A success never
  // does, so a file that was completed just before is still reported as written.
  return written == E_ABORT || (Failed(written) && VRNDisplayAdvController::IsInterrupted());
}

}  // namespace

HRESULT VRNStepXMLOutputDocument::SaveAs(const VRNUnicodeString& path) {
  if (entries_.empty()) return E_FAIL;
  const PathParts target = VRNSplitPath(path);
  HRESULT result = S_OK;
  std::unordered_set<const VRNStepXMLWriterPS*> saved;
  for (const Entry& entry : entries_) {
    // Several products can share one writer, when they are in the same XML file. The set of
    // writers lets each file be saved once, at its first entry.
    if (!saved.insert(entry.writer.get()).second) continue;
    // Each writer gets the target's name, but Save takes it only when the writer has no name of
    // its own yet.
    const HRESULT written = entry.writer->Save(target.directory, target.FileName());
    if (Stopped(written)) return E_ABORT;
    if (Failed(written)) result = E_FAIL;
    // The first writer is left out of this report, and so is a writer that was inactive and wrote
    // nothing, which Save tells by S_FALSE.
    if (saved.size() > 1 && written != S_FALSE) {
      PutReportAsm(AsmItem::kFile, Failed(written) ? AsmStatus::kFailed : AsmStatus::kGood);
    }
    if (!SpreadsOverFiles()) break;
  }
  // The part files are tried even after an XML file failed. Only a failure replaces the result, so
  // an E_ABORT from here prevails over an earlier E_FAIL, and a success does not hide one.
  if (const HRESULT parts = SavePartFiles(target.directory); Failed(parts)) result = parts;
  return result;
}

HRESULT VRNStepXMLOutputDocument::SavePartFiles(const VRNUnicodeString& directory) {
  if (!SavesEveryFile() || NamesNativeFiles()) return S_OK;
  HRESULT result = S_OK;
  for (PartFile& part : part_files_) {
    if (VRNDisplayAdvController::IsInterrupted()) return E_ABORT;
    HRESULT written = E_FAIL;
    const VRNUnicodeString file = VRNMakePath(directory, part.file_name);
    // The count of errors before the export shows whether a failure was explained: 3 before and 3
    // after means that it was silent and gets the general message, 3 before and 4 after that it
    // was not.
    const int errors_before = ErrorsSaid();
    if (!NamedPartWriter().empty()) {
      written = WritePartWithNamedWriter(part, file);
    } else {
      const EditModeScope edit(*part.document);
      const auto task = New<VRNAsmToStepMonitor>();
      task->Initialize(part.document, file);
      written = task->PerformDXTask();
    }
    if (Stopped(written)) return E_ABORT;
    // A failure that the export explained, naming the file, is not said again.
    if (Failed(written) && ErrorsSaid() == errors_before) {
      Put("VRNStepMsg.Exp.stpx.FailConvert", file);
    }
    // One failed part does not stop the loop; the others are still written and reported.
    if (Failed(written)) result = E_FAIL;
    VRNDisplayAdvController::EndTransferPart();
    PutReportAsm(AsmItem::kFile, Failed(written) ? AsmStatus::kFailed : AsmStatus::kGood);
  }
  return result;
}

HRESULT VRNStepXMLOutputDocument::WritePartWithNamedWriter(PartFile& part,
                                                           const VRNUnicodeString& path) {
  // A document that does not offer the input interface gives null here, and is refused before its
  // mode is changed or a writer is made.
  const VRNIExchangeInputDocument_var input = part.document.get();
  if (!input) {
    Put("VRNStepMsg.Exp.stpx.FailConvert", path);
    return E_INVALIDARG;
  }
  // Declared before the writer, so it is destroyed after the writer's handle: the product leaves
  // edit mode last.
  const EditModeScope edit(*part.document);
  const auto writer = VRNInstantiateComponent<VRNIExchangeOutputDocument>(NamedPartWriter());
  if (!writer) {
    Put("VRNStepMsg.Exp.stpx.WrongConverter", NamedPartWriter());
    Put("VRNStepMsg.Exp.stpx.FailConvert", path);
    return E_FAIL;
  }
  // The log is handed over before Initialize, so that it is in place for all the calls that
  // follow.
  writer->SetLogError(log_);
  HRESULT result = writer->Initialize();
  if (Succeeded(result)) result = writer->Import(input);
  if (Stopped(result)) return E_ABORT;
  if (Failed(result)) {
    Put("VRNStepMsg.Exp.stpx.FailConvert", path);
    return result;
  }
  result = writer->SaveAs(path);
  if (Stopped(result)) return E_ABORT;
  if (Failed(result)) {
    Put("VRNStepMsg.Exp.stpx.FailSave", path);
    return result;
  }
  // The part counts as written only if Close succeeds too; its failure goes back to SavePartFiles,
  // which reports it.
  return writer->Close();
}

}  // namespace pelorin
