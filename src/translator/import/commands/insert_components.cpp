// The file selection that inserts STEP files as components of a product.
#include <unordered_set>

#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/exchange/command_interfaces.h"
#include "host/exchange/progress.h"
#include "translator/import/commands/conversion_context.h"

namespace pelorin {
namespace {

// With multi-system insertion on, every operation goes to the host's own selection instead.
class VRNStepInsertComponent final
    : public Implements<VRNStepInsertComponent, VRNPrdCommonFileSelection> {
 public:
  VRNStepInsertComponent() : Implements({"stp", "step", "stpx", "stpxZ", "STP", "STEP", "stpZ"}) {}

  // S_OK even if some file fails: `created` tells which arrived.
  HRESULT CreateProducts(VRNProduct* father, std::vector<VRNIProduct_var>& created) override {
    try {
      if (VRNStepOptions::InsertMCAD()) return CreateMultiSystemProducts(father, created);
      VRNListValVRNUnicodeString files;
      GetCurrentFiles(files);
      return files.empty() || !father ? E_FAIL : Import(files, *father->GetDocument(), created);
    } catch (const std::exception& error) {
      PutError(error);
      return E_FAIL;
    }
  }

  // Without the multi-system selection no file is judged: inserting says what is missing.
  HRESULT KeepRecognizedFiles(VRNListValVRNUnicodeString& files) override {
    if (!VRNStepOptions::InsertMCAD()) return Implements::KeepRecognizedFiles(files);
    const Var<VRNIHexaformFileSelection> selection = MultiSystemSelection();
    if (!selection) return E_FAIL;
    VRNListValVRNUnicodeString others = files;
    VRNListValVRNUnicodeString recognized = TakeRecognized(others);
    const HRESULT result = selection->KeepFiles(recognized);
    if (recognized.empty()) files = std::move(others);
    return result;
  }

  HRESULT GetCurrentFiles(VRNListValVRNUnicodeString& files) override {
    if (!VRNStepOptions::InsertMCAD()) return Implements::GetCurrentFiles(files);
    const Var<VRNIProductFileSelection> selection = multi_system_;
    return selection ? selection->GetCurrentFiles(files) : E_FAIL;
  }

  HRESULT UnkeepAll() override {
    if (!VRNStepOptions::InsertMCAD()) return Implements::UnkeepAll();
    const Var<VRNIProductFileSelection> selection = multi_system_;
    return selection ? selection->UnkeepAll() : E_FAIL;
  }

 private:
  static constexpr const char* kMultiSystemType = "KXFNEWFILESELECT";

  // A file is one document, however its path is written: named again, it is already used under
  // the father, and appends nothing.
  static HRESULT Import(const VRNListValVRNUnicodeString& files, VRNDocument& father,
                        std::vector<VRNIProduct_var>& created) {
    std::unordered_set<VRNUnicodeString> inserted;
    for (const VRNUnicodeString& file : files) {
      const std::optional<VRNUnicodeString> path = VRNGetRealPath(file);
      if (!path || VRNDisplayAdvController::IsInterrupted()) return E_FAIL;
      if (!inserted.insert(CanonicalPath(*path)).second) continue;
      const ConversionContext context(Direction::kImport, *path);
      const VRNDocument_var document = RunImportTask(*path);
      if (!document) continue;
      CreateReportBox(VRNSplitPath(*path).FileName());
      if (father.AddProductLink(document)) created.emplace_back(&document->RootProduct());
    }
    return S_OK;
  }

  HRESULT CreateMultiSystemProducts(VRNProduct* father, std::vector<VRNIProduct_var>& created) {
    const Var<VRNIProductSelection> selection = MultiSystemSelection();
    if (!selection) {
      PutMsgPars({kMultiSystemType}, "VRNStepMsg.AbsentComponent");
      return E_FAIL;
    }
    const ConversionContext context;
    return selection->CreateProducts(father, created);
  }

  const Var<VRNObject>& MultiSystemSelection() {
    if (!multi_system_) multi_system_ = New<VRNObject>(kMultiSystemType);
    return multi_system_;
  }

  Var<VRNObject> multi_system_;
};

const Registered<VRNStepInsertComponent> kSelection({.extends = {"STEPSHAPEFILESELECTION"}});

}  // namespace
}  // namespace pelorin
