// The file selection that inserts STEP files as components of a product.
#include <algorithm>

#include "host/base/file_keeping.h"
#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/exchange/command_interfaces.h"
#include "host/exchange/messages.h"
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

  // A file is one document, however its path is written, through a link of either kind too. One
  // that is already used under the father, named again or read with the father's own file as a
  // file that it refers to, appends nothing; one used only deeper down is inserted as that same
  // document, not as another product of the same part number.
  static HRESULT Import(const VRNListValVRNUnicodeString& files, VRNDocument& father,
                        std::vector<VRNIProduct_var>& created) {
    std::vector<VRNUnicodeString> inserted;
    for (const VRNUnicodeString& file : files) {
      const std::optional<VRNUnicodeString> path = VRNGetRealPath(file);
      if (!path || VRNDisplayAdvController::IsInterrupted()) return E_FAIL;
      if (std::ranges::any_of(inserted,
                              [&](const auto& other) { return IsSameFile(other, *path); }))
        continue;
      inserted.push_back(*path);
      const ConversionContext context(Direction::kImport, *path);
      VRNDocument_var document = RunImportTask(*path);
      if (!document) continue;
      CreateReportBox(VRNSplitPath(*path).FileName());
      const Use use = UseOf(father.RootProduct(), *path);
      if (use.is_a_child) {
        PutMsgPars({*path, father.RootProduct().GetPartNumber()}, "VRNStepMsg.AlreadyComponent");
        continue;
      }
      if (use.document) document = use.document;
      if (father.AddProductLink(document)) created.emplace_back(&document->RootProduct());
    }
    return S_OK;
  }

  // The document under the father that was read from the file, and whether a child of the
  // father's own is of it.
  struct Use {
    VRNDocument* document = nullptr;
    bool is_a_child = false;
  };

  static Use UseOf(VRNProduct& father, const VRNUnicodeString& file) {
    Use use;
    std::vector<VRNProduct*> below{&father};
    for (size_t next = 0; next < below.size() && !use.is_a_child; ++next) {
      for (const VRNIProduct_var& child : below[next]->GetChildren()) {
        VRNProduct* reference = child->GetReferenceProduct();
        if (!reference || std::ranges::find(below, reference) != below.end()) continue;
        below.push_back(reference);
        VRNDocument* document = reference->GetDocument();
        if (std::ranges::none_of(document->read_whole_from,
                                 [&](const auto& read) { return IsSameFile(read, file); })) {
          continue;
        }
        use.document = document;
        use.is_a_child = next == 0;
        if (use.is_a_child) break;
      }
    }
    return use;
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
