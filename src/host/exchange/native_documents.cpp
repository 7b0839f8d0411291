/*
 * Answers the command interfaces for the host's own documents by handing out their root product,
 * and opens such a document while turning its list of missing links into messages.
 */
#include "host/exchange/native_documents.h"

#include "host/base/registry.h"
#include "host/exchange/command_interfaces.h"
#include "host/exchange/messages.h"

namespace pelorin {
namespace {

// What the host's own documents answer to the command interfaces.
class NativeDocument final : public Implements<NativeDocument, VRNInit, VRNIEditor> {
 public:
  void InitData() override {}

  VRNBaseUnknown_var GetRootObject(std::string_view interface_name) override {
    VRNProduct& root = GetEditedObject()->RootProduct();
    // A caller that asks for a kind the root product is not gets null.
    return root.IsAKindOf(interface_name) ? &root : nullptr;
  }

  VRNDocument_var GetEditedObject() override { return Extended(); }
};

const Registered<NativeDocument> kNativeDocument({.extends = {"VRNProduct", "VRNPart", "VRNShape",
                                                              "wvr"}});

}  // namespace

VRNDocument_var OpenNativeDocument(std::string_view path) {
  VRNDocument_var document = VRNDocumentServices::OpenDocument(path);
  // The exchange leaves the document's list empty, so the same entries cannot be reported a second
  // time.
  for (const VRNUnicodeString& file : std::exchange(document->missing_files, {})) {
    PutMsgPars({VRNUnicodeString(path), file}, "VRNStepMsg.MissingLink");
  }
  return document;
}

}  // namespace pelorin
