// Walks the product structure of a document that is to be exported, without knowing the target
// format: the writer of a format answers the call-backs.
#pragma once

#include <unordered_map>

#include "host/document/document.h"
#include "host/exchange/interfaces.h"
#include "host/xml/dom.h"

namespace pelorin {

// The call-backs through which the walker drives a writer.
class VRNIExchangeTranslator {
 public:
  virtual ~VRNIExchangeTranslator() = default;

  // Writes a reference product, once, and gives the element that stands for it; 0 with an
  // element stores it for the product. A document root is the root of its own document.
  virtual HRESULT TranslateProduct(VRNProduct& product, const VRNUnicodeString& id,
                                   VRNIDOMElement& element, bool document_root) = 0;
  // The occurrence `instance` of the child's product in the parent's.
  virtual HRESULT TranslateProductInstance(VRNIDOMElement parent, VRNIDOMElement child,
                                           VRNProduct& instance) = 0;
  // A part's geometry, before the part is translated; 0 or 1 is success.
  virtual HRESULT LoadProductDocument(VRNProduct& product, VRNDocument& geometry,
                                      const VRNUnicodeString& id) = 0;
};

class DataExchangeTranslator : public VRNIExchangeTranslator {
 public:
  // Replaces the options that the walk hands to each document it reads. Two of them steer the
  // walk: "ExportHiddenBodiesMode" = "False" leaves hidden occurrences out, and "Geometry_type" =
  // "Tessellated" looks for a part's mesh before its exact geometry.
  HRESULT SetOptions(NamedTexts options);
  // Walks the root product of the input, a document of the host, and all that its occurrences
  // reach. A product met again is not translated again. The result is that of the last step, as
  // the writer gave it; E_FAIL for an input that is no document.
  HRESULT Translate(const VRNIExchangeInputDocument_var& input);

  VRNIDOMElement RootElement() const { return root_; }

 protected:
  // Adds an option after those that SetOptions was given, without a word.
  void AppendOption(NamedText option) { options_.push_back(std::move(option)); }

 private:
  HRESULT ProcessProduct(VRNProduct& product, bool document_root, VRNIDOMElement& element);
  HRESULT ProcessInstance(VRNProduct& instance, VRNProduct& parent_product, VRNIDOMElement parent);
  // The part's geometry document, saying which kinds of representation it looks for.
  VRNDocument* FindGeometricRepresentation(VRNProduct& product) const;
  void TransmitOptions(VRNIExchangeInputDocument& input) const;
  bool HasOption(std::string_view name, std::string_view value) const;

  // By part number and the storage name of the product's document.
  std::unordered_map<VRNUnicodeString, VRNIDOMElement> translated_;
  VRNIDOMElement root_;
  NamedTexts options_;
};

// A part's geometry document: one with exact geometry, a mesh, or a model of the previous
// generation; null for an assembly.
VRNDocument* GeometryOf(VRNProduct& product);

}  // namespace pelorin
