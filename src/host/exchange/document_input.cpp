// A document of the host, as the source of an exchange.
#include "host/base/registry.h"
#include "host/document/document.h"
#include "host/exchange/boundary.h"
#include "host/exchange/interfaces.h"

namespace pelorin {
namespace {

class DocumentBoundary final : public Implements<DocumentBoundary, VRNIExchangeRepresentation,
                                                 VRNIExchangeBoundaryRepresentation> {
 public:
  // The one root goes into both lists, once as a body and once as an element, so each list has
  // exactly one entry.
  explicit DocumentBoundary(const VRNIExchangeBodyStructure_var& root)
      : bodies_{root}, elements_{root} {}

  HRESULT GetRepresentationType(VRNUnicodeString& kind) override {
    kind = kBoundaryKind;
    return S_OK;
  }
  // Both getters return pointers into this object, which stay valid only as long as the
  // representation is held.
  const VRNListValVRNIExchangeBody_var* GetBodies() override { return &bodies_; }
  const VRNListValVRNBaseUnknown_var* GetElements() override { return &elements_; }

 private:
  VRNListValVRNIExchangeBody_var bodies_;
  VRNListValVRNBaseUnknown_var elements_;
};

// It serves the document that it extends or, once it is initialised with a path, that file's.
class DocumentInput final
    : public Implements<DocumentInput, VRNIExchangeInputDocument, VRNIExchangeInterface> {
 public:
  // An empty path opens nothing and succeeds only if this object extends a document. With a path,
  // a failure to open ends in E_FAIL even if there is an extended document to fall back on.
  HRESULT Initialize(const VRNUnicodeString& path) override {
    const auto open = [&] { opened_ = VRNDocumentServices::OpenDocument(path); };
    if (!path.empty() && SayingHostErrors(open) != S_OK) return E_FAIL;
    return Document() ? S_OK : E_FAIL;
  }

  HRESULT GetRepresentation(std::string_view kind,
                            VRNIExchangeRepresentation_var& representation) override {
    // MakeRepresentation dereferences Document(), so it is called only when there is one. On
    // failure the caller's variable is set to null and does not keep its earlier value.
    representation = Document() ? MakeRepresentation(kind) : nullptr;
    return representation ? S_OK : E_FAIL;
  }

  HRESULT GetDocumentPATH(VRNUnicodeString& path) override {
    if (!Document()) return E_FAIL;
    path = Document()->StorageName();
    return S_OK;
  }
  HRESULT GetDocumentURL(VRNUnicodeString&) override { return E_NOTIMPL; }
  HRESULT GetDocumentDescription(VRNUnicodeString&) override { return E_NOTIMPL; }
  // Messages go to the error object of the conversion.
  HRESULT SetLogError(VRNIExchangeLogError_var) override { return S_OK; }

  // Drops the opened file only. An object that extends a document goes on serving that one, since
  // Document() falls back to it.
  HRESULT Close() override {
    opened_ = nullptr;
    options_.clear();
    return S_OK;
  }

  HRESULT SetOption(std::string_view name, std::string_view value) override {
    // Removing the old entry first keeps one entry for each name: setting "a" to "1" and then to
    // "2" leaves only "a" = "2".
    std::erase_if(options_, [name](const NamedText& option) { return option.name == name; });
    options_.push_back({VRNUnicodeString(name), VRNUnicodeString(value)});
    return S_OK;
  }

  // Null without a document or without exact geometry, which RunTranscription in the engine
  // answers with S_FALSE, not with a failure.
  VRNIExchangeBodyStructure_var GetBodyStructure() override {
    if (!Document() || !Document()->content.exact) return nullptr;
    return BodyStructureOf(Document()->content.exact);
  }
  // A document gets its geometry from the part writer.
  std::shared_ptr<const VRNExchangeMapping> PutBody(VRNIExchangeBody&) override { return nullptr; }

 private:
  VRNDocument* Document() const {
    // The opened file takes precedence over the extended document. The cast gives null when the
    // extended object is no VRNDocument, so callers must test the result.
    return opened_ ? opened_.get() : dynamic_cast<VRNDocument*>(Extended());
  }

  VRNIExchangeRepresentation_var MakeRepresentation(std::string_view kind) {
    const PartContent& content = Document()->content;
    // The test of content.exact comes first because DocumentBoundary stores its root unchecked.
    // Every other kind, kTessellatedKind for one, gives null and so E_FAIL from GetRepresentation.
    if (kind == kBoundaryKind && content.exact) return New<DocumentBoundary>(GetBodyStructure());
    return nullptr;
  }

  VRNDocument_var opened_;
  NamedTexts options_;
};

const Registered<DocumentInput> kDocumentInput(
    {.extends = {VRNString(kPartType), VRNString(kShapeType), VRNString(kProductType),
                 VRNString(kGraphicType)},
     .creation_name = {}});

}  // namespace
}  // namespace pelorin
