#include "translator/xml_export/walker.h"

#include <algorithm>

#include "host/exchange/messages.h"
#include "host/exchange/progress.h"
#include "host/exchange/report.h"
#include "translator/export/structure/product_loading.h"

namespace pelorin {
namespace {

constexpr std::string_view kWalkCatalog = "DXProductStructureTranslator";

// A running commentary, said only when the error object asks for one.
void Info(std::string_view key, const VRNListValVRNUnicodeString& parameters = {}) {
  if (GetExchangeErr() && VRNExchangeErr::GetCurLevel() >= VRNExchangeErr::kInformationLevel) {
    PutMsgPars(parameters, Concat("AbstractFactoryDataExchangeTranslator.Info.", key),
               kWalkCatalog);
  }
}

void Error(std::string_view key) {
  if (GetExchangeErr()) {
    PutMsg(Concat("AbstractFactoryDataExchangeTranslator.Error.", key), kWalkCatalog);
  }
}

VRNUnicodeString ProductKey(VRNProduct& product) {
  const VRNDocument* const document = product.GetDocument();
  return product.GetPartNumber() + (document ? document->StorageName() : "");
}

bool HasExactShape(const VRNDocument& document) {
  // A model of the previous generation is converted when its file is written.
  return document.content.exact || document.IsAKindOf(kModelType);
}

bool HasShape(const VRNDocument& document) {
  return HasExactShape(document) || document.content.mesh;
}

}  // namespace

VRNDocument* GeometryOf(VRNProduct& product) {
  if (!product.GetChildren().empty()) return nullptr;
  VRNDocument* const document = product.GetShapeDocument();
  return document && HasShape(*document) ? document : nullptr;
}

HRESULT DataExchangeTranslator::SetOptions(NamedTexts options) {
  options_ = std::move(options);
  for (const NamedText& option : options_) {
    Info("SetOption", {Concat(option.name, '=', option.value)});
  }
  return S_OK;
}

bool DataExchangeTranslator::HasOption(std::string_view name, std::string_view value) const {
  return std::ranges::any_of(options_, [&](const NamedText& option) {
    return option.name == name && option.value == value;
  });
}

void DataExchangeTranslator::TransmitOptions(VRNIExchangeInputDocument& input) const {
  for (const NamedText& option : options_) input.SetOption(option.name, option.value);
  Info("NbOptionsInput", {Concat(options_.size())});
}

HRESULT DataExchangeTranslator::Translate(const VRNIExchangeInputDocument_var& input) {
  VRNDocument* const document = input ? input->QueryInterface<VRNDocument>() : nullptr;
  HRESULT result = E_FAIL;
  if (document) {
    // The document is the one in memory, whose file need not exist: the product is named.
    if (GetExchangeErr()) {
      PutMsgPars({document->RootProduct().GetPartNumber()},
                 "VRNProductStructureTranslator.Info.ProductProcessing", "VRNImportIntoKorvelt");
    }
    TransmitOptions(*input);
    result = ProcessProduct(document->RootProduct(), true, root_);
  }
  // An interruption is said once, by the command.
  if (result == E_ABORT || VRNDisplayAdvController::IsInterrupted()) return E_ABORT;
  if (Succeeded(result)) {
    Info("PSOK");
    Info("GeomOK");
  } else {
    if (!document) Info("NoPS");
    Error("GeomKO");
  }
  return result;
}

VRNDocument* DataExchangeTranslator::FindGeometricRepresentation(VRNProduct& product) const {
  VRNDocument* const document = product.GetShapeDocument();
  if (!document || !product.GetChildren().empty()) return nullptr;
  if (const VRNIExchangeInputDocument_var input = document) TransmitOptions(*input);
  // The kinds asked for, in order, until one is there: a mesh when the options want one first,
  // the exact geometry, a mesh.
  const bool has_mesh = document->content.mesh != nullptr;
  bool found = false;
  if (HasOption("Geometry_type", "Tessellated")) {
    Info("RepTessellee");
    found = has_mesh;
  }
  if (!found) {
    Info("RepExacte");
    found = HasExactShape(*document);
  }
  if (!found) {
    Info("RepTessellee");
    found = has_mesh;
  }
  if (found) return document;
  Error("GetGeomRepresentation");
  // No writer of ours has a representation of its own kind for a part.
  Error("ADKO");
  return nullptr;
}

HRESULT DataExchangeTranslator::ProcessProduct(VRNProduct& product, bool document_root,
                                               VRNIDOMElement& element) {
  element = {};
  const VRNUnicodeString& id = product.GetPartNumber();
  const VRNUnicodeString key = ProductKey(product);
  if (const auto found = translated_.find(key); found != translated_.end()) {
    element = found->second;
    Info("EltFound", {key});
    return S_OK;
  }
  HRESULT result = S_OK;
  if (VRNDocument* const geometry = FindGeometricRepresentation(product)) {
    result = LoadProductDocument(product, *geometry, id);
  }
  if (Succeeded(TranslateProduct(product, id, element, document_root || product.IsRoot())) &&
      element && translated_.emplace(key, element).second) {
    Info("EltStored", {key});
  }
  const auto& children = product.GetChildren();
  if (!children.empty()) Info("NbInstances", {Concat(children.size())});
  const bool skip_hidden = HasOption("ExportHiddenBodiesMode", "False");
  for (const VRNIProduct_var& instance : children) {
    if (VRNDisplayAdvController::IsInterrupted()) return E_ABORT;
    if (skip_hidden && !instance->GetOccurrence().shown) continue;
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
    return S_FALSE;
  }
  VRNIDOMElement child;
  // What failed below the child does not cut the child itself off.
  const HRESULT below = ProcessProduct(*reference, false, child);
  // A child that the writer left out, saying why, takes its occurrence with it, and no more: the
  // rest is written whatever the order of the occurrences.
  if (!child) return below == E_ABORT ? below : S_FALSE;
  const HRESULT linked = TranslateProductInstance(parent, child, instance);
  return Failed(linked) ? linked : below;
}

}  // namespace pelorin
