// The host's own converter to its graphic format: it meshes what a document holds.
#include "host/base/registry.h"
#include "host/document/document_mesh.h"
#include "host/exchange/command_interfaces.h"
#include "host/exchange/messages.h"
#include "host/step/commands.h"

namespace pelorin {
namespace {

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
    auto mesh = std::make_shared<MeshTree>(MeshOfDocument(document));
    if (mesh->IsEmpty()) {
      PutMsgPars({name}, "VRNStepMsg.NoGraphic");
      return E_FAIL;
    }
    const VRNDocument_var graphic = VRNDocumentServices::New(kGraphicType);
    graphic->RootProduct().Properties() = document.RootProduct().Properties();
    graphic->content.mesh = std::move(mesh);
    VRNDocumentServices::SaveAs(*graphic, target);  // replaces the target only once it is whole
    return S_OK;
  }
};

const Registered<GraphicConverter> kGraphicConverter({.extends = {"prt_wvr"}});

}  // namespace
}  // namespace pelorin
