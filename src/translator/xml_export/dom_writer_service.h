// The DOM document of one AP242 XML output file: its skeleton, the uids that its elements carry,
// and the writers of the pieces that recur in it. An element that others refer to is written once
// per key into the data container, and found again by that key.
#pragma once

#include <ctime>
#include <unordered_map>

#include "host/exchange/messages.h"
#include "host/xml/dom.h"

namespace pelorin {

class VRNStepXMLDOMWriterService {
 public:
  explicit VRNStepXMLDOMWriterService(VRNIExchangeLogError_var log);
  VRNStepXMLDOMWriterService(const VRNStepXMLDOMWriterService&) = delete;
  VRNStepXMLDOMWriterService& operator=(const VRNStepXMLDOMWriterService&) = delete;

  // Writes the root, the header, the data container and its exchange context. Once per service.
  HRESULT CreateDocument();
  VRNXMLDOMDocument& GetDocument() { return document_; }
  VRNIDOMElement GetDataContainer() const { return container_; }

  // The local time, as "2026-01-05T09:03:07".
  static VRNUnicodeString GetTimeStamp();
  static VRNUnicodeString TimeStampOf(const std::tm& time);

  // "<prefix>__<n>", set as the element's "uid".
  VRNUnicodeString CreateUid(VRNIDOMElement element, std::string_view prefix);
  VRNIDOMElement AddElement(std::string_view name, VRNIDOMElement parent) const {
    return parent.AppendChild(name);
  }
  void InsertUid(std::string_view key, VRNUnicodeString uid);
  // The uid entered under the key. The first time, `write` writes the element that others will
  // refer to, which then gets a uid of the prefix, entered under the key; empty when `write` gave
  // no element.
  template <class Write>
  VRNUnicodeString SharedUid(std::string_view key, std::string_view prefix, Write&& write) {
    if (const VRNUnicodeString* known = LocateUid(key)) return *known;
    const VRNIDOMElement element = std::forward<Write>(write)();
    if (!element) return {};
    VRNUnicodeString uid = CreateUid(element, prefix);
    InsertUid(key, uid);
    return uid;
  }
  // Null when nothing is entered under the key.
  const VRNUnicodeString* LocateUid(std::string_view key) const;
  // E_FAIL without a log.
  HRESULT PutMessage(const Message& message) const;

  HRESULT AddClassString(VRNIDOMElement parent, std::string_view value) const;
  VRNIDOMElement CreateDescription(VRNIDOMElement parent, std::string_view text) const;
  // E_FAIL for a unit without a name.
  HRESULT GetUnit(std::string_view kind, std::string_view name, std::string_view prefix,
                  std::string_view quantity, VRNUnicodeString& uid);
  VRNUnicodeString GetPropertyDefinition(std::string_view name, std::string_view type);
  VRNIDOMElement CreateOrganization(VRNIDOMElement parent, std::string_view id,
                                    std::string_view name, std::string_view type);
  VRNIDOMElement CreateIdentifier(VRNIDOMElement parent, std::string_view id,
                                  std::string_view role_uid, std::string_view context_uid,
                                  bool register_it);
  // E_FAIL, writing no identifier, when nothing is entered under the context key.
  HRESULT AddIdentifier(VRNIDOMElement parent, std::string_view id, std::string_view role,
                        std::string_view context_key, bool register_it = false);
  // A version's id in the context of its owner's identifier: on `id_element` itself while the owner
  // has a single identifier. The Identifier written, else null.
  VRNIDOMElement AddVersionIdentifier(VRNIDOMElement id_element, VRNIDOMElement owner,
                                      std::string_view id);
  VRNIDOMElement CreateClass(VRNIDOMElement parent, std::string_view class_id,
                             std::string_view description, std::string_view class_system);
  // A standard value as a "ClassString", any other as a reference to a class of its own.
  void AddClassValue(VRNIDOMElement parent, std::string_view element, std::string_view value,
                     std::string_view description = {}, std::string_view class_system = {});
  VRNIDOMElement CreateClassification(VRNIDOMElement parent, std::string_view element,
                                      std::string_view value);
  VRNIDOMElement CreateGeometricCoordinateSpace(std::string_view kind, std::string_view name,
                                                std::string_view prefix, std::string_view quantity);
  // The property, the coordinate space that holds its point, and the text of the point's
  // coordinates, for a caller that states them once they are known.
  struct CentreOfMass {
    VRNIDOMElement property;
    VRNIDOMElement space;
    _xmlNode* coordinates = nullptr;
  };
  CentreOfMass CreateCentreOfMass(VRNIDOMElement parent, std::string_view id, std::string_view role,
                                  std::string_view coordinates);
  VRNIDOMElement CreateFormatProperty(VRNIDOMElement parent, std::string_view format,
                                      std::string_view character_code) const;
  // Always in the data container; its location is made relative when the document is saved.
  VRNIDOMElement CreateDigitalFile(VRNIDOMElement parent, std::string_view path,
                                   std::string_view file_type, std::string_view format,
                                   std::string_view character_code);
  // 1 when some location could not be made relative to the directory, and became ".".
  int MakeLocationsRelative(std::string_view directory);

 private:
  // The root element, with the namespaces of the business object model.
  VRNIDOMElement CreateRoot();
  void WriteHeader(VRNIDOMElement header) const;
  // Its default unit, description and the exporting organization.
  void WriteExchangeContext(VRNIDOMElement context);

  VRNXMLDOMDocument document_;
  VRNIDOMElement container_;
  VRNIExchangeLogError_var log_;
  std::unordered_map<VRNUnicodeString, VRNUnicodeString> uids_;
  // The text nodes that hold the directories of digital files, in the order written.
  std::vector<_xmlNode*> locations_;
  unsigned counter_ = 0;
};

// The settings that name the exporting organization in every file.
const VRNUnicodeString& ExchangeOrganizationId();
const VRNUnicodeString& ExchangeOrganizationName();

}  // namespace pelorin
