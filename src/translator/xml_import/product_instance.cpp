/*
 * Answers the host's questions about one occurrence: which product it shows, where it stands, and
 * what it is called. An instance either reads a relationship node or holds a product handed to it,
 * and the methods fall back from the first to the second.
 */
#include "translator/xml_import/placement.h"
#include "translator/xml_import/products.h"
#include "translator/xml_import/properties.h"

namespace pelorin {

VRNStepXMLProductInstance::VRNStepXMLProductInstance(const VRNStepXMLNode& relationship)
    : relationship_(Share(relationship)) {}

// Uses the missing node and not a null pointer, so the methods can dereference relationship_
// without a check.
VRNStepXMLProductInstance::VRNStepXMLProductInstance(VRNIExchangeProduct_var product)
    : relationship_(Share(VRNStepXMLNode::Missing())), product_(std::move(product)) {}

VRNUnicodeString VRNStepXMLProductInstance::Name() const {
  return VRNUnicodeString((*relationship_ / "Related").GetAttribute("Id"));
}

HRESULT VRNStepXMLProductInstance::GetReferencedProduct(VRNIExchangeProduct_var& product) {
  const VRNStepXMLNode& version =
      *relationship_ / "Related" / "OccurrenceContainer" / "PartView" / "PartVersion";
  product = product_;
  // A version found through the node replaces the held product. It is a new object, so files and
  // documents found by an earlier one are not carried over.
  if (version) product = New<VRNStepXMLProduct>(version);
  return product ? S_OK : E_FAIL;
}

HRESULT VRNStepXMLProductInstance::GetInstanceName(VRNUnicodeString& name,
                                                   VRNUnicodeString& description) {
  name = *relationship_ ? Name() : "instance";
  description = *relationship_ ? relationship_->GetAttribute("Description") : "Fake Instance";
  return S_OK;
}

bool VRNStepXMLProductInstance::CarriesParentShape() {
  // Null for an instance built from a relationship, since product_ is not set there.
  const Var<VRNStepXMLProduct> product = product_;
  return product && product->IsLeafDuplicate();
}

HRESULT VRNStepXMLProductInstance::GetPlacement(VRNMathTransformation& placement) {
  const XmlPlacement stated = ReadPlacement(*relationship_);
  // Problems are reported by message but do not fail the call, so the occurrence is kept with the
  // fallback placement.
  if (!stated.is_whole) PutMsgPars({Name()}, "VRNStepMsg.Imp.XMLPlacement");
  if (!stated.unit_read) PutMsgPars({Name()}, "VRNStepMsg.Imp.XMLNoLengthUnit");
  placement = stated.transformation;
  return S_OK;
}

HRESULT VRNStepXMLProductInstance::GetAttributes(NamedTexts& attributes) {
  if (VRNUnicodeString name = Name(); !name.empty())
    attributes.push_back({"ZNAME", std::move(name)});
  return S_OK;
}

HRESULT VRNStepXMLProductInstance::GetUserProperties(UserProperties& properties) {
  for (const auto& [name, value] : ReadPropertyTexts(*relationship_)) {
    // Values are passed on as plain text, with no conversion of units.
    properties.push_back({name, value, "string", value, "string"});
  }
  return S_OK;
}

}  // namespace pelorin
