/*
 * Stands in front of the document that really reads an assigned file and puts the XML file's own
 * statements before that document's answers. Initialize chooses the inner document by the path's
 * extension, and until it has done so the forwarded calls give E_FAIL. Answer prefers the XML text
 * for the header data, while Forward passes the remaining calls straight on.
 */
#include "translator/xml_import/front_document.h"

#include "host/base/files.h"
#include "host/base/registry.h"
#include "translator/xml_import/file_reader.h"
#include "translator/xml_import/properties.h"
#include "translator/xml_import/values.h"

namespace pelorin {
namespace {

using Input = VRNIExchangeInputDocument;
using Header = VRNIExchangeDocumentHeaderInfo;
using Plm = VRNIExchangePLMObject;

}  // namespace

template <class Interface, class... Parameters, class... Arguments>
HRESULT VRNStepXMLDocument::Forward(HRESULT (Interface::*operation)(Parameters...),
                                    Arguments&&... arguments) {
  // The inner document is asked for the interface at each call; the result is null both when it
  // lacks the interface and when there is no inner document yet.
  const Var<Interface> inner = inner_;
  return inner ? ((*inner).*operation)(std::forward<Arguments>(arguments)...) : E_FAIL;
}

template <class Interface>
HRESULT VRNStepXMLDocument::Answer(std::string_view stated,
                                   HRESULT (Interface::*fall_back)(VRNUnicodeString&),
                                   VRNUnicodeString& text) {
  // Assigned before the fall-back, so that the caller's old text does not survive when the inner
  // document lacks the interface.
  text = stated;
  return stated.empty() ? Forward(fall_back, text) : S_OK;
}

const VRNStepXMLNode& VRNStepXMLDocument::DocumentVersion() const {
  return assigned_->GetName() == "DocumentVersion" ? *assigned_ : VRNStepXMLNode::Missing();
}

std::string_view VRNStepXMLDocument::OfDocument(std::string_view attribute) const {
  // For a plain file the whole chain runs over Missing() and ends in an empty text, which sends
  // Answer to the inner document.
  return (DocumentVersion() / "Versions" / "Document").GetAttribute(attribute);
}

HRESULT VRNStepXMLDocument::Initialize(const VRNUnicodeString& path) {
  if (HasExtension(path, "stp") || HasExtension(path, "step") || HasExtension(path, "stpZ")) {
    inner_ = NewLateTyped<Input>("stp");
  } else if (HasExtension(path, "stpx") || HasExtension(path, "stpxZ")) {
    inner_ = VRNInstantiateComponent<Input>(kXmlInputDocument);
    // The lineage has to arrive before Initialize below, which compares the path with it to detect
    // a ring of files. A document made without an assigned node has no registry to ask, hence the
    // test of the node.
    if (const Var<XmlFileReader> reader = inner_; reader && *assigned_) {
      reader->SetReferrers(assigned_->GetRegistry().Lineage());
    }
  } else {
    // The inner document is left as it was, so after a first call with another extension the
    // forwarded calls keep giving E_FAIL.
    return E_FAIL;
  }
  return Forward(&Input::Initialize, path);
}

HRESULT VRNStepXMLDocument::GetRepresentation(std::string_view kind,
                                              VRNIExchangeRepresentation_var& representation) {
  return Forward(&Input::GetRepresentation, kind, representation);
}

HRESULT VRNStepXMLDocument::GetDocumentPATH(VRNUnicodeString& path) {
  return Forward(&Input::GetDocumentPATH, path);
}

HRESULT VRNStepXMLDocument::GetDocumentURL(VRNUnicodeString& url) {
  return Forward(&Input::GetDocumentURL, url);
}

HRESULT VRNStepXMLDocument::GetDocumentDescription(VRNUnicodeString& description) {
  return Answer(OfDocument("Description"), &Input::GetDocumentDescription, description);
}

HRESULT VRNStepXMLDocument::SetLogError(VRNIExchangeLogError_var log) {
  return Forward(&Input::SetLogError, std::move(log));
}

HRESULT VRNStepXMLDocument::Close() { return Forward(&Input::Close); }

HRESULT VRNStepXMLDocument::SetOption(std::string_view name, std::string_view value) {
  return Forward(&Input::SetOption, name, value);
}

HRESULT VRNStepXMLDocument::GetDocumentName(VRNUnicodeString& name) {
  return Answer(OfDocument("Name"), &Header::GetDocumentName, name);
}

HRESULT VRNStepXMLDocument::GetDocumentId(VRNUnicodeString& id) {
  return Answer(OfDocument("Id"), &Header::GetDocumentId, id);
}

HRESULT VRNStepXMLDocument::GetDocumentModificationDate(VRNUnicodeString& date) {
  // A missing date becomes an empty text, which Answer takes as not stated.
  return Answer(ReadUpdateDate(DocumentVersion()).value_or(""),
                &Header::GetDocumentModificationDate, date);
}

HRESULT VRNStepXMLDocument::GetDocumentVersion(VRNUnicodeString& version) {
  return Answer(GetIdentifier(DocumentVersion()), &Header::GetDocumentVersion, version);
}

HRESULT VRNStepXMLDocument::GetDocumentProperties(NamedTexts& properties) {
  // The result is ignored on purpose: without header information from the inner document, the
  // properties of the XML file still make a valid answer. They are appended without a comparison
  // of names, so a property given by both sides is listed twice.
  Forward(&Header::GetDocumentProperties, properties);
  for (NamedText& text : ReadPropertyTexts(DocumentVersion()))
    properties.push_back(std::move(text));
  return S_OK;
}

// The owner, the modification date and the attributes below come from the inner document alone;
// the XML file's statements are not consulted for them.
HRESULT VRNStepXMLDocument::GetOwner(NamedTexts& owner) { return Forward(&Plm::GetOwner, owner); }

HRESULT VRNStepXMLDocument::GetModificationDate(VRNUnicodeString& date) {
  return Forward(&Plm::GetModificationDate, date);
}

HRESULT VRNStepXMLDocument::GetAttributes(NamedTexts& attributes) {
  return Forward(&Plm::GetAttributes, attributes);
}

}  // namespace pelorin
