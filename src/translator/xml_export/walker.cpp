#include "translator/xml_export/walker.h"

#include "host/exchange/messages.h"
#include "host/exchange/progress.h"
#include "host/exchange/report.h"
#include "translator/export/structure/product_loading.h"

namespace pelorin {
namespace {

VRNUnicodeString ProductKey(VRNProduct& product) {
  const VRNDocument* const document = product.GetDocument();
  return product.GetPartNumber() + (document ? document->StorageName() : "");
}

}  // namespace

VRNDocument* GeometryOf(VRNProduct& product) {
  if (!product.GetChildren().empty()) return nullptr;
  VRNDocument* const document = product.GetShapeDocument();
  if (!document) return nullptr;
  // A model of the previous generation is converted when its file is written.
  const bool has_shape =
      document->content.exact || document->content.mesh || document->IsAKindOf(kModelType);
  return has_shape ? document : nullptr;
}

HRESULT DataExchangeTranslator::Translate(VRNDocument& document) {
  return ProcessProduct(document.RootProduct(), true, root_);
}

HRESULT DataExchangeTranslator::ProcessProduct(VRNProduct& product, bool document_root,
                                               VRNIDOMElement& element) {
  element = {};
  const VRNUnicodeString& id = product.GetPartNumber();
  const VRNUnicodeString key = ProductKey(product);
  if (const auto found = translated_.find(key); found != translated_.end()) {
    element = found->second;
    return S_OK;
  }
  HRESULT result = S_OK;
  if (VRNDocument* const geometry = GeometryOf(product)) {
    result = LoadProductDocument(product, *geometry, id);
  }
  if (Succeeded(TranslateProduct(product, id, element, document_root || product.IsRoot())) &&
      element) {
    translated_.emplace(key, element);
  }
  for (const VRNIProduct_var& instance : product.GetChildren()) {
    if (VRNDisplayAdvController::IsInterrupted()) return E_ABORT;
    if (skip_hidden_ && !instance->GetOccurrence().shown) continue;
    result = ProcessInstance(*instance, product, element);
  }
  return result;
}

HRESULT DataExchangeTranslator::ProcessInstance(VRNProduct& instance, VRNProduct& parent_product,
                                                VRNIDOMElement parent) {
  if (!parent) return E_FAIL;
  VRNProduct* const reference = instance.GetReferenceProduct();
  if (!reference) {
    PutMsgPars({parent_product.GetPartNumber()}, "VRNStepMsg.Exp.MissingDocument");
    PutReportAsm(AsmItem::kProductOccurrence, AsmStatus::kFailed);
    return E_FAIL;
  }
  VRNIDOMElement child;
  // What failed below the child does not cut the child itself off.
  const HRESULT below = ProcessProduct(*reference, false, child);
  if (!child) return Failed(below) ? below : E_FAIL;
  const HRESULT linked = TranslateProductInstance(parent, child, instance);
  return Failed(linked) ? linked : below;
}

}  // namespace pelorin
