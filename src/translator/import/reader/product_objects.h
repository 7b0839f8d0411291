// The product structure of a file as the host's translator walks it. These objects are views of
// the link's tables, and are made anew for each request.
#pragma once

#include <cstdint>

#include "host/exchange/interfaces.h"
#include "host/step/properties/user_attributes.h"
#include "translator/import/reader/sdai_link.h"

namespace pelorin {

class VRNStepRepresentation final
    : public Implements<VRNStepRepresentation, VRNIExchangeProductRepresentation,
                        VRNIExchangeRepresentation> {
 public:
  VRNStepRepresentation(VRNStepSdaiLink& link, int root_rank)
      : link_(&link), root_rank_(root_rank) {}

  HRESULT GetRootProducts(std::vector<VRNIExchangeProduct_var>& roots) override;
  HRESULT GetRepresentationType(VRNUnicodeString&) override { return E_FAIL; }

 private:
  Var<VRNStepSdaiLink> link_;
  int root_rank_;
};

class VRNStepProduct final
    : public Implements<VRNStepProduct, VRNIExchangeProduct, VRNIExchangePLMProperties,
                        VRNIExchangeUserProperties> {
 public:
  // The rank is one of the link's table.
  VRNStepProduct(VRNStepSdaiLink& link, int rank)
      : link_(&link), rank_(rank), record_(*link.GetProd(rank)) {}

  HRESULT GetProductDocument(VRNIExchangeInputDocument_var& document) override;
  HRESULT GetExternalFilePath(VRNUnicodeString& path) override;
  HRESULT GetUniqueId(unsigned& id) override;
  HRESULT GetInstances(std::vector<VRNIExchangeProductInstance_var>& instances) override;
  HRESULT GetIdentification(ProductIdentification& identification) override;

  HRESULT GetPLMProperties(UserProperties& properties) override {
    return GetProperties(UdaKind::kProduct, properties);
  }
  HRESULT GetUserProperties(UserProperties& properties) override {
    return GetProperties(UdaKind::kPart, properties);
  }

 private:
  VRNIExchangeInputDocument_var OpenExternalFile();
  HRESULT GetProperties(UdaKind kind, UserProperties& properties);

  Var<VRNStepSdaiLink> link_;
  int rank_;
  const VRNStpAsmProd& record_;
  VRNIExchangeInputDocument_var document_;
  VRNUnicodeString external_path_;  // once it is known to be a file that this module opens
  Var<VRNStepSdaiLink> external_link_;
};

class VRNStepProductInstance final
    : public Implements<VRNStepProductInstance, VRNIExchangeProductInstance, VRNIExchangeProperty,
                        VRNIExchangeAddedOccurrence> {
 public:
  // The index is one of the link's table.
  VRNStepProductInstance(VRNStepSdaiLink& link, int index)
      : link_(&link), node_(*link.GetNode(index)) {}

  HRESULT GetReferencedProduct(VRNIExchangeProduct_var& product) override;
  HRESULT GetInstanceName(VRNUnicodeString& name, VRNUnicodeString& description) override;
  HRESULT GetPlacement(VRNMathTransformation& placement) override;

  HRESULT GetInstanceColor(Colour& colour) override;
  bool IsShown() override;
  int GetPropertyLevel() override { return kPropertyLevel; }

  bool CarriesParentShape() override;

 private:
  static constexpr int kPropertyLevel = 10000;

  Var<VRNStepSdaiLink> link_;
  const VRNStpAsmNode& node_;
};

// The attributes of that kind that the file states for the product, which count as received.
UserProperties TakeUserProperties(const VRNStpAsmProd& product, UdaKind kind);

}  // namespace pelorin
