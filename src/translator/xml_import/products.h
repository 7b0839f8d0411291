// The products and occurrences of an XML file, as the host's structure translator sees them. Each
// is a view of one node, made anew on every request.
#pragma once

#include <optional>
#include <unordered_set>

#include "host/exchange/interfaces.h"
#include "host/exchange/validation_properties.h"
#include "translator/xml_import/assigned_file.h"
#include "translator/xml_import/properties.h"

namespace pelorin {

// Stands on a "PartVersion".
class VRNStepXMLProduct final
    : public Implements<VRNStepXMLProduct, VRNIExchangePLMObject, VRNIExchangePLMProperties,
                        VRNIExchangeProduct, VRNIExchangeUserProperties,
                        VRNIExchangeValidationProperties> {
 public:
  // An assembly that names a file of its own gets one more component: itself, seen as a part.
  enum class Aspect : bool { kWhole, kLeafDuplicate };

  explicit VRNStepXMLProduct(const VRNStepXMLNode& version, Aspect aspect = Aspect::kWhole);
  // "Assy_Root": has no node, and holds the roots of a file that has several.
  explicit VRNStepXMLProduct(std::vector<VRNIExchangeProductInstance_var> instances);

  // S_FALSE when there is none; E_FAIL for a native file, which the host loads itself.
  HRESULT GetProductDocument(VRNIExchangeInputDocument_var& document) override;
  // An assembly never reports a file; its leaf duplicate does.
  HRESULT GetExternalFilePath(VRNUnicodeString& path) override;
  HRESULT GetUniqueId(unsigned& /*id*/) override { return E_NOTIMPL; }
  // Includes the leaf duplicate once the file has been asked for.
  HRESULT GetInstances(std::vector<VRNIExchangeProductInstance_var>& instances) override;
  // E_FAIL for "Assy_Root", which is named all the same.
  HRESULT GetIdentification(ProductIdentification& identification) override;

  HRESULT GetOwner(NamedTexts& owner) override { return ReadOwners(*described_by_, owner); }
  HRESULT GetModificationDate(VRNUnicodeString& date) override {
    return ReadUpdateDate(*described_by_, date);
  }
  HRESULT GetAttributes(NamedTexts& attributes) override;
  // These two include what its Part 21 file states, once that is open.
  HRESULT GetPLMProperties(UserProperties& properties) override;
  HRESULT GetUserProperties(UserProperties& properties) override;

  HRESULT GetValidationProperty(const void* node, ValidationProperty kind,
                                VRNMathPoint& value) override;
  HRESULT GetValidationProperty(const void* node, ValidationProperty kind, int& value) override;
  HRESULT GetValidationProperty(const void* /*node*/, ValidationProperty /*kind*/,
                                double& /*value*/) override {
    return E_NOTIMPL;
  }
  HRESULT GetEntityName(const void* /*node*/, VRNUnicodeString& /*name*/) override {
    return E_NOTIMPL;
  }

  bool IsLeafPart() const { return View() && !(View() / "NAOUContainer"); }
  bool IsLeafDuplicate() const { return aspect_ == Aspect::kLeafDuplicate; }

 private:
  const VRNStepXMLNode& View() const { return *version_ / "PartView"; }
  bool IsAnAssembly() const { return aspect_ == Aspect::kWhole && View() && !IsLeafPart(); }
  const AssignedFile& File();
  VRNIExchangeInputDocument_var OpenAssignedFile();
  HRESULT AnswerValidation(bool kind_is_known, const auto& stated, auto& value) const;

  SharedNode version_;
  // Gives owner, dates and attributes: that of the one-part XML file assigned to it, or its own.
  SharedNode described_by_;
  Aspect aspect_ = Aspect::kWhole;
  std::vector<VRNIExchangeProductInstance_var> own_instances_;
  std::optional<AssignedFile> file_;
  VRNIExchangeInputDocument_var document_;
  std::unordered_set<VRNUnicodeString> product_attribute_names_;  // those handed out
};

// Stands on a "ViewOccurrenceRelationship".
class VRNStepXMLProductInstance final
    : public Implements<VRNStepXMLProductInstance, VRNIExchangePLMObject,
                        VRNIExchangeProductInstance, VRNIExchangeUserProperties,
                        VRNIExchangeAddedOccurrence> {
 public:
  explicit VRNStepXMLProductInstance(const VRNStepXMLNode& relationship);
  // "Fake Instance": has no node, and holds the product at the origin.
  explicit VRNStepXMLProductInstance(VRNIExchangeProduct_var product);

  HRESULT GetReferencedProduct(VRNIExchangeProduct_var& product) override;
  HRESULT GetInstanceName(VRNUnicodeString& name, VRNUnicodeString& description) override;
  HRESULT GetPlacement(VRNMathTransformation& placement) override;

  HRESULT GetOwner(NamedTexts& owner) override { return ReadOwners(*relationship_, owner); }
  HRESULT GetModificationDate(VRNUnicodeString& date) override {
    return ReadUpdateDate(*relationship_, date);
  }
  HRESULT GetAttributes(NamedTexts& attributes) override;
  HRESULT GetUserProperties(UserProperties& properties) override;

  // Only the occurrence of an assembly's leaf duplicate, which no relationship of the file holds.
  bool CarriesParentShape() override;

 private:
  VRNUnicodeString Name() const;

  SharedNode relationship_;
  VRNIExchangeProduct_var product_;
};

// Has exactly one root product, or none for no root part version.
class VRNStepXMLRepresentation final
    : public Implements<VRNStepXMLRepresentation, VRNIExchangeProductRepresentation,
                        VRNIExchangeRepresentation> {
 public:
  explicit VRNStepXMLRepresentation(const VRNStepXMLNode::Nodes& root_versions);

  HRESULT GetRootProducts(std::vector<VRNIExchangeProduct_var>& roots) override;
  HRESULT GetRepresentationType(VRNUnicodeString& /*kind*/) override { return E_NOTIMPL; }

 private:
  VRNIExchangeProduct_var root_;
};

}  // namespace pelorin
