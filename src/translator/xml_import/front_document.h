#pragma once

#include "host/exchange/interfaces.h"
#include "translator/import/reader/input_document.h"
#include "translator/xml_import/element_tree.h"

namespace pelorin {

// A file that an XML file assigns to a product. An inner document, chosen by the extension, reads
// it; what the XML file says about the document comes before what the inner one does.
class VRNStepXMLDocument final : public Implements<VRNStepXMLDocument, VRNIExchangeInputDocument,
                                                   VRNIExchangeDocumentHeaderInfo,
                                                   VRNIExchangePLMObject, VRNStepFrontDocument> {
 public:
  // `assigned` is the "AssignedDocument" that names the file.
  explicit VRNStepXMLDocument(SharedNode assigned = Share(VRNStepXMLNode::Missing()))
      : assigned_(std::move(assigned)) {}

  VRNIExchangeInputDocument_var GetInnerDocument() override { return inner_; }

  HRESULT Initialize(const VRNUnicodeString& path) override;
  HRESULT GetRepresentation(std::string_view kind,
                            VRNIExchangeRepresentation_var& representation) override;
  HRESULT GetDocumentPATH(VRNUnicodeString& path) override;
  HRESULT GetDocumentURL(VRNUnicodeString& url) override;
  HRESULT GetDocumentDescription(VRNUnicodeString& description) override;
  HRESULT SetLogError(VRNIExchangeLogError_var log) override;
  HRESULT Close() override;
  HRESULT SetOption(std::string_view name, std::string_view value) override;

  HRESULT GetDocumentName(VRNUnicodeString& name) override;
  HRESULT GetDocumentId(VRNUnicodeString& id) override;
  HRESULT GetDocumentModificationDate(VRNUnicodeString& date) override;
  HRESULT GetDocumentVersion(VRNUnicodeString& version) override;
  HRESULT GetDocumentProperties(NamedTexts& properties) override;

  HRESULT GetOwner(NamedTexts& owner) override;
  HRESULT GetModificationDate(VRNUnicodeString& date) override;
  HRESULT GetAttributes(NamedTexts& attributes) override;

 private:
  // Missing when the XML file assigns a plain file.
  const VRNStepXMLNode& DocumentVersion() const;
  std::string_view OfDocument(std::string_view attribute) const;

  // E_FAIL when the inner document does not offer the operation.
  template <class Interface, class... Parameters, class... Arguments>
  HRESULT Forward(HRESULT (Interface::*operation)(Parameters...), Arguments&&... arguments);
  // The XML file's text or, when that is empty, the inner document's.
  template <class Interface>
  HRESULT Answer(std::string_view stated, HRESULT (Interface::*fall_back)(VRNUnicodeString&),
                 VRNUnicodeString& text);

  SharedNode assigned_;
  VRNIExchangeInputDocument_var inner_;
};

}  // namespace pelorin
