// The host's own converter to its graphic format: it meshes what a document holds.
#include <tuple>
#include <unordered_set>

#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/document/document_mesh.h"
#include "host/document/totals.h"
#include "host/exchange/command_interfaces.h"
#include "host/exchange/messages.h"
#include "host/exchange/progress.h"
#include "host/exchange/report.h"
#include "host/step/commands.h"

namespace pelorin {
namespace {

// The reference products of the tree, the root's among them.
std::uint64_t CountProducts(VRNProduct& root) {
  std::unordered_set<VRNProduct*> met{&root};
  std::vector<VRNProduct*> to_visit{&root};
  while (!to_visit.empty()) {
    VRNProduct* const product = to_visit.back();
    to_visit.pop_back();
    for (const VRNIProduct_var& child : product->GetChildren()) {
      VRNProduct* const reference = child->GetReferenceProduct();
      if (reference && met.insert(reference).second) to_visit.push_back(reference);
    }
  }
  return met.size();
}

// A mesh file holds meshes at their places and nothing else. What the document holds besides is
// named to the user, and counted as not transferred.
void TellWhatIsLeftOut(VRNDocument& document, const VRNUnicodeString& target) {
  const Counts counts = CountContent(document);
  VRNProduct& root = document.RootProduct();
  const std::uint64_t products = root.GetChildren().empty() ? 0 : CountProducts(root);
  for (const auto& [count, element, key] :
       {std::tuple(counts.annotations, "Annotation", "VRNStepMsg.MeshFile.Annotations"),
        {counts.saved_views, "View", "VRNStepMsg.MeshFile.SavedViews"},
        {products, "Product", "VRNStepMsg.MeshFile.ProductTree"}}) {
    if (count == 0) continue;
    PutMsgPars({target, Concat(count)}, key);
    PutReport(element, ElementStatus::kNotTransferred, static_cast<int>(count));
  }
}

class GraphicConverter final : public Implements<GraphicConverter, VRNIExportTypeManager> {
 public:
  // Any file that the host opens, STEP files included.
  HRESULT ExportData(const VRNUnicodeString& input, const VRNUnicodeString& output) override {
    const VRNDocument_var document = OpenFile(input);
    return document ? Guarded([&] { return Save(*document, output, input); }) : E_FAIL;
  }

  // An opened STEP file gives the document that its import made.
  HRESULT ExportDocument(VRNDocument* document, const VRNUnicodeString& target) override {
    if (!document) return E_FAIL;
    return Guarded([&] {
      const Var<VRNIEditor> editor = document;
      const VRNDocument_var edited = editor ? editor->GetEditedObject() : document;
      return edited ? Save(*edited, target, NameOf(*document)) : E_FAIL;
    });
  }

 private:
  // A host error is told to the user and gives E_FAIL.
  static HRESULT Guarded(const auto& convert) {
    try {
      return convert();
    } catch (const std::exception& error) {
      PutError(error);
      return E_FAIL;
    }
  }

  // The file that the user named, else the product.
  static VRNUnicodeString NameOf(VRNDocument& document) {
    const VRNUnicodeString& path = document.StorageName();
    return path.empty() ? document.RootProduct().GetPartNumber() : path;
  }

  static HRESULT Save(VRNDocument& document, const VRNUnicodeString& target,
                      const VRNUnicodeString& name) {
    std::shared_ptr<MeshTree> mesh;
    {
      const VRNDisplayAdvController controller(ProgressPhase::kMeshing);
      mesh = std::make_shared<MeshTree>(
          MeshOfDocument(document, [](int done, int total, std::string_view part) {
            // Told once for each part, in turn.
            if (done == 0) {
              VRNDisplayAdvController::SetNbParts(total);
            } else {
              VRNDisplayAdvController::EndTransferPart();
            }
            VRNDisplayAdvController::SetComment(part);
          }));
    }
    if (mesh->IsEmpty()) {
      PutMsgPars({name}, "VRNStepMsg.NoGraphic");
      return E_FAIL;
    }
    // The document may live in memory alone: the report names the file that it writes.
    const VRNReport report(Direction::kMeshExport, target);
    const VRNDocument_var graphic = VRNDocumentServices::New(kGraphicType);
    graphic->RootProduct().Properties() = document.RootProduct().Properties();
    graphic->content.mesh = std::move(mesh);
    const VRNDisplayAdvController writing(ProgressPhase::kWriting);
    VRNDisplayAdvController::SetComment(VRNSplitPath(target).FileName());
    VRNDocumentServices::SaveAs(*graphic, target);  // replaces the target only once it is whole
    TellWhatIsLeftOut(document, target);
    return S_OK;
  }
};

const Registered<GraphicConverter> kGraphicConverter({.extends = {"prt_wvr"}});

}  // namespace
}  // namespace pelorin
