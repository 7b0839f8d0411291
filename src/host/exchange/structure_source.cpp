/*
 * Reads products, their instances and document headers through the exchange interfaces and turns
 * them into the host's own structures. SourceProduct asks for path, identification and number
 * once, on construction, and queries the product again for instances, documents and properties.
 * Most of the data comes from optional interfaces, and what a source does not offer keeps its
 * default.
 */
#include "host/exchange/structure_source.h"

namespace pelorin {
namespace {

// A source that is neither made nor bought becomes kUnknown.
ProductSource ToProductSource(ExchangeSource source) {
  if (source == ExchangeSource::kMade) return ProductSource::kMade;
  return source == ExchangeSource::kBought ? ProductSource::kBought : ProductSource::kUnknown;
}

// Serves products and instances alike; a source without the PLM interface gives empty data.
ManagementData ReadManagementData(VRNBaseUnknown& source) {
  ManagementData data;
  if (auto* managed = source.QueryInterface<VRNIExchangePLMObject>()) {
    managed->GetOwner(data.owner);
    managed->GetModificationDate(data.modification_date);
    managed->GetAttributes(data.attributes);
  }
  return data;
}

}  // namespace

SourceProduct::SourceProduct(VRNIExchangeProduct_var product) : product_(std::move(product)) {
  // Only S_FALSE marks the file as missing; a call that fails outright does not.
  is_file_missing_ = product_->GetExternalFilePath(path_) == S_FALSE;
  // An added root answers E_FAIL, but names itself all the same.
  product_->GetIdentification(identification_);
  // A product number of 0 stands for a product that could not give one.
  if (Failed(product_->GetUniqueId(number_))) number_ = 0;
}

std::vector<VRNIExchangeProductInstance_var> SourceProduct::Instances() const {
  std::vector<VRNIExchangeProductInstance_var> instances;
  product_->GetInstances(instances);
  return instances;
}

VRNIExchangeInputDocument_var SourceProduct::OpenDocument() const {
  // This has to be in place before the product is asked for its document, and lasts until the
  // function returns.
  const ErrorsAsDefects goes_on;
  VRNIExchangeInputDocument_var document;
  // Any answer other than S_OK gives null, even one that counts as success.
  return product_->GetProductDocument(document) == S_OK ? document : nullptr;
}

std::optional<AssemblyProperties> SourceProduct::StatedAssemblyProperties() const {
  auto* source = product_->QueryInterface<VRNIExchangeValidationProperties>();
  if (!source) return std::nullopt;
  AssemblyProperties stated;
  if (int children = 0;
      source->GetValidationProperty(nullptr, ValidationProperty::kChildCount, children) == S_OK) {
    stated.children = children;
  }
  if (VRNMathPoint centroid;
      source->GetValidationProperty(nullptr, ValidationProperty::kCentroid, centroid) == S_OK) {
    stated.centroid = centroid;
  }
  // One stated value is enough: a child count of 3 without a centroid gives a result with only
  // children set. With neither, the caller gets nothing to compare.
  if (!stated.children && !stated.centroid) return std::nullopt;
  return stated;
}

void SourceProduct::Describe(ProductProperties& product, UserProperties* part) const {
  // The assignment replaces the whole structure, so nothing the caller had put in product
  // survives.
  product = {.part_number = identification_.identifier,
             .name = identification_.name,
             .description = identification_.description,
             .definition_id = identification_.definition_id,
             .version = identification_.version,
             .source = ToProductSource(identification_.source),
             .management = ReadManagementData(*product_)};
  for (const auto& [key, value] : product.management.attributes) {
    // The attribute only fills a gap: a name from the identification wins, and so does the first
    // ZNAME that is not empty.
    if (key == "ZNAME" && product.name.empty()) product.name = value;
  }
  // A product that has only one kind of attributes means them for itself.
  auto* own = product_->QueryInterface<VRNIExchangePLMProperties>();
  if (own) own->GetPLMProperties(product.user_properties);
  if (auto* user = product_->QueryInterface<VRNIExchangeUserProperties>()) {
    // The user attributes go to the part only when the product has PLM properties of its own and
    // the caller passed a part. Otherwise they go to the product, beside any PLM properties
    // already there.
    user->GetUserProperties(own && part ? *part : product.user_properties);
  }
}

void AddHeaderInfo(VRNIExchangeInputDocument& document, NamedTexts& attributes) {
  using Header = VRNIExchangeDocumentHeaderInfo;
  auto* const header = document.QueryInterface<Header>();
  if (!header) return;
  for (const auto& [key, query] : {std::pair("DOCUMENT_NAME", &Header::GetDocumentName),
                                   {"DOCUMENT_ID", &Header::GetDocumentId},
                                   {"DOCUMENT_DATE", &Header::GetDocumentModificationDate},
                                   {"DOCUMENT_VERSION", &Header::GetDocumentVersion},
                                   {"DOCUMENT_DESCRIPTION", &Header::GetDocumentDescription}}) {
    VRNUnicodeString text;
    // A header field that is not answered with S_OK, or is empty, adds no attribute, so a key in
    // the list has a value.
    if ((header->*query)(text) == S_OK && !text.empty()) attributes.push_back({key, text});
  }
  header->GetDocumentProperties(attributes);
}

Occurrence ReadOccurrence(VRNIExchangeProductInstance& instance, const SourceProduct& parent) {
  Occurrence occurrence{.management = ReadManagementData(instance)};
  instance.GetInstanceName(occurrence.name, occurrence.description);
  // The name was read first because the message below needs it. A placement with values that are
  // not finite is treated like one that could not be read.
  if (Failed(instance.GetPlacement(occurrence.placement)) || !occurrence.placement.IsFinite()) {
    // The failed call may have left something behind, so the placement goes back to its default
    // and the occurrence is kept.
    occurrence.placement = {};
    PutMsgPars({occurrence.name, parent.Id()}, "VRNStepMsg.Imp.NoPlacement");
  }
  if (auto* look = instance.QueryInterface<VRNIExchangeProperty>()) {
    // The colour stays unset unless the instance states one, which keeps no colour apart from any
    // real colour.
    if (Colour colour; look->GetInstanceColor(colour) == S_OK) occurrence.colour = colour;
    occurrence.shown = look->IsShown();
  }
  if (auto* user = instance.QueryInterface<VRNIExchangeUserProperties>()) {
    user->GetUserProperties(occurrence.user_properties);
  }
  return occurrence;
}

// An instance without the interface for added occurrences counts as not carrying its parent's
// shape.
bool CarriesOwnShape(VRNIExchangeProductInstance& instance) {
  auto* const added = instance.QueryInterface<VRNIExchangeAddedOccurrence>();
  return added && added->CarriesParentShape();
}

}  // namespace pelorin
