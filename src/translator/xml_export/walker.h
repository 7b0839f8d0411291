// Walks the product structure of a document that is to be exported, without knowing the target
// format: the writer of a format answers the call-backs.
#pragma once

#include <unordered_map>

#include "host/document/document.h"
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
  // Walks the root product and all that its occurrences reach. A product met again is not
  // translated again. The result is that of the last step, as the writer gave it.
  HRESULT Translate(VRNDocument& document);

  VRNIDOMElement RootElement() const { return root_; }

 protected:
  // Hidden occurrences are left out of the walk.
  void SkipHidden(bool skip) { skip_hidden_ = skip; }

 private:
  HRESULT ProcessProduct(VRNProduct& product, bool document_root, VRNIDOMElement& element);
  HRESULT ProcessInstance(VRNProduct& instance, VRNProduct& parent_product, VRNIDOMElement parent);

  // By part number and the storage name of the product's document.
  std::unordered_map<VRNUnicodeString, VRNIDOMElement> translated_;
  VRNIDOMElement root_;
  bool skip_hidden_ = false;
};

// A part's geometry document: one with exact geometry, a mesh, or a model of the previous
// generation; null for an assembly.
VRNDocument* GeometryOf(VRNProduct& product);

}  // namespace pelorin
