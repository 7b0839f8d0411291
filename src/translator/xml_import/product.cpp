/*
 * Presents part versions of an XML file as host products, and resolves the file that belongs to
 * each. A product finds its assigned file on first request, opens it when the document is asked
 * for, and looks through an XML file that merely wraps one part. Later answers depend on earlier
 * calls: listing the instances adds the leaf duplicate after the path was requested, and Part 21
 * attributes appear after the document was opened. The representation at the end chooses the root,
 * grouping several versions under an artificial product.
 */
#include <unordered_set>

#include "host/base/environment.h"
#include "host/base/registry.h"
#include "host/document/document.h"
#include "host/step/tools.h"
#include "translator/import/reader/product_objects.h"
#include "translator/xml_import/file_reader.h"
#include "translator/xml_import/front_document.h"
#include "translator/xml_import/products.h"
#include "translator/xml_import/properties.h"
#include "translator/xml_import/values.h"

namespace pelorin {
namespace {

// The value of "VRNDXSTEPUDA" that asks for product attributes.
constexpr int kProductAttributes = 2;

// The root of an XML file that holds a single part; null for any other document.
Var<VRNStepXMLProduct> LonePartOf(VRNStepXMLDocument& document) {
  const VRNIExchangeInputDocument_var inner = document.GetInnerDocument();
  if (!Var<XmlFileReader>(inner)) return nullptr;
  std::vector<VRNIExchangeProduct_var> roots;
  inner->Representation<VRNIExchangeProductRepresentation>(kProductStructureKind)
      ->GetRootProducts(roots);
  const Var<VRNStepXMLProduct> root = roots.empty() ? nullptr : roots.front();
  // The artificial root of a file with several versions has no view, so it fails the leaf test and
  // such a file is not looked through.
  return root && root->IsLeafPart() ? root : nullptr;
}

// The attributes of that kind in a product's Part 21 file; none for any other document.
UserProperties AttributesIn(const Var<VRNStepFrontDocument>& front, UdaKind kind) {
  const Var<VRNStepInputDocument> step = front ? front->GetInnerDocument() : nullptr;
  VRNStepSdaiLink* const link = step ? step->GetSdaiLink() : nullptr;
  // A negative root rank is taken as 0, so the lookup falls back to the first product.
  const VRNStpAsmProd* const root =
      link ? link->GetProd(std::max(link->GetRootRank(), 0)) : nullptr;
  return root && VRNStepTools::AreUDAImported() ? TakeUserProperties(*root, kind)
                                                : UserProperties();
}

}  // namespace

// Both nodes start out the same. OpenAssignedFile may later point described_by_ at the part of
// another file, while version_ keeps giving structure and identity.
VRNStepXMLProduct::VRNStepXMLProduct(const VRNStepXMLNode& version, Aspect aspect)
    : version_(Share(version)), described_by_(version_), aspect_(aspect) {}

// Stands on the missing node, and the methods below recognise this product by testing whether
// *version_ is there.
VRNStepXMLProduct::VRNStepXMLProduct(std::vector<VRNIExchangeProductInstance_var> instances)
    : VRNStepXMLProduct(VRNStepXMLNode::Missing()) {
  own_instances_ = std::move(instances);
}

const AssignedFile& VRNStepXMLProduct::File() {
  // Kept after the first lookup, for two reasons: GetInstances checks whether file_ is filled, and
  // OpenAssignedFile may replace it with the entry of a nested part.
  if (!file_) file_ = ComputeExternalFilePath(View());
  return *file_;
}

HRESULT VRNStepXMLProduct::GetExternalFilePath(VRNUnicodeString& path) {
  if (!*version_) return E_FAIL;
  // Must run for an assembly too, although its path is then reported as empty: filling file_ is
  // what later lets GetInstances add the leaf duplicate.
  const AssignedFile& file = File();
  path = IsAnAssembly() ? "" : file.path;
  if (!path.empty()) return file.result;
  return VRNStepOptions::NoComponents() ? S_OK : E_FAIL;
}

HRESULT VRNStepXMLProduct::GetProductDocument(VRNIExchangeInputDocument_var& document) {
  document = document_;
  if (document) return S_OK;
  VRNUnicodeString path;
  const HRESULT found = GetExternalFilePath(path);
  // Success with an empty path arises only under NoComponents. The version is then wrapped in a
  // document built in memory, with this version as its one root. It is not kept in document_, so
  // each request builds another.
  if (found == S_OK && path.empty()) {
    const auto sub_assembly = VRNInstantiateComponent<XmlFileReader>(kXmlInputDocument);
    sub_assembly->SetRepresentation(
        New<VRNStepXMLRepresentation>(VRNStepXMLNode::Nodes{version_.get()}));
    document = sub_assembly;
  } else if (found == S_OK) {
    // A failed opening leaves document_ null, so the next request tries again.
    document = document_ = OpenAssignedFile();
  }
  if (document) return S_OK;
  // Asks File() afresh, since OpenAssignedFile may have moved file_ on to the file named by the
  // nested part.
  const auto native_type = NativeTypeOf(File().path);
  return native_type == kPartType || native_type == kProductType ? E_FAIL : S_FALSE;
}

// An XML file that holds a single part only passes on to that part's own file.
VRNIExchangeInputDocument_var VRNStepXMLProduct::OpenAssignedFile() {
  const auto front = New<VRNStepXMLDocument>(File().document);
  if (front->Initialize(File().path) != S_OK) return nullptr;
  const Var<VRNStepXMLProduct> part = LonePartOf(*front);
  // With several roots, an assembly, or a part that names no file, there is nothing to pass on to,
  // and the opened XML file is itself the document.
  if (!part || part->File().path.empty()) return front;

  VRNIExchangeInputDocument_var document;
  // This call can open a further XML file in the same way, so a chain of one-part files is
  // followed down to the last one.
  part->GetProductDocument(document);
  described_by_ = part->version_;
  // Taken after the call above, because a deeper file may have replaced the part's own entry. The
  // caller then judges the native type by the file at the end of the chain.
  if (!document) file_ = part->File();
  return document;
}

HRESULT VRNStepXMLProduct::GetInstances(std::vector<VRNIExchangeProductInstance_var>& instances) {
  if (!*version_) {
    instances.insert(instances.end(), own_instances_.begin(), own_instances_.end());
    return S_OK;
  }
  // The duplicate stands on the same node as its assembly. If it listed the members again, the
  // structure would contain itself without end.
  if (aspect_ == Aspect::kLeafDuplicate || !View()) return E_FAIL;
  for (const auto* usage : View().GetMembers("NAOUContainer", "ViewOccurrenceRelationship")) {
    instances.emplace_back(New<VRNStepXMLProductInstance>(*usage));
  }
  // Tests file_ directly instead of calling File(), so listing instances never triggers a lookup.
  // A caller that wants the duplicate has to request the path or the document first.
  if (IsAnAssembly() && file_ && Succeeded(file_->result)) {
    instances.emplace_back(
        New<VRNStepXMLProductInstance>(New<VRNStepXMLProduct>(*version_, Aspect::kLeafDuplicate)));
  }
  return S_OK;
}

HRESULT VRNStepXMLProduct::GetIdentification(ProductIdentification& identification) {
  if (!*version_) {
    identification.identifier = "Assy_Root";
    identification.description = "Fake Product";
    return E_FAIL;
  }
  const std::string_view version = GetIdentifier(*version_);
  // These two identifiers are treated as no version, so they add nothing to the name below.
  identification.version = version == "/NULL" || version == "/ANY" ? "" : version;
  const VRNStepXMLNode& versions = *version_ / "Versions";
  const VRNStepXMLNode& part = versions / "Part";
  if (!part) return E_FAIL;

  VRNUnicodeString& id = identification.identifier;
  id = part.GetAttribute("Name");
  if (id.empty()) id = part.GetAttribute("Id");
  // Keeps products of one part apart. A part "Bolt" with two versions gives "BoltB" for version
  // "B", and its leaf duplicate becomes "BoltB_1".
  if (versions.GetChildren("PartVersion").size() > 1) id += identification.version;
  if (aspect_ == Aspect::kLeafDuplicate) id += "_1";
  identification.description = described_by_->GetAttribute("Description");
  return S_OK;
}

HRESULT VRNStepXMLProduct::GetAttributes(NamedTexts& attributes) {
  const VRNStepXMLNode& versions = *described_by_ / "Versions";
  // The artificial root has no node and succeeds with nothing added; a real node without
  // "Versions" is an error.
  if (*described_by_ && !versions) return E_FAIL;
  const std::string_view name = (versions / "Part").GetAttribute("Name");
  if (!name.empty()) attributes.push_back({"ZNAME", VRNUnicodeString(name)});
  return S_OK;
}

HRESULT VRNStepXMLProduct::GetUserProperties(UserProperties& properties) {
  // Those of its Part 21 file follow the import's setting, as that file read alone would; those
  // that the XML file states are read only while "VRNDXSTEPUDA" asks for them.
  const UserProperties of_part = AttributesIn(document_, UdaKind::kPart);
  properties.insert(properties.end(), of_part.begin(), of_part.end());
  if (GetEnvInteger("VRNDXSTEPUDA") != kProductAttributes) return of_part.empty() ? S_FALSE : S_OK;

  // Our own export states a part's attributes in both files.
  std::unordered_set<VRNUnicodeString> in_part_file = product_attribute_names_;
  // Leaves out names that the Part 21 file states for the part or that were already handed out for
  // the product. The latter are known only if GetPLMProperties ran before this method.
  for (const VRNDXProperty& property : of_part) in_part_file.insert(property.name);
  const VRNStepXMLNode& view = *described_by_ / "PartView";
  for (VRNDXProperty& property : ReadUserAttributes(view)) {
    if (!in_part_file.contains(property.name)) properties.push_back(std::move(property));
  }
  // Attributes from the Part 21 file have been added even when this reports failure for a missing
  // view.
  return view ? S_OK : E_FAIL;
}

HRESULT VRNStepXMLProduct::GetPLMProperties(UserProperties& properties) {
  // Before GetProductDocument has stored a document there is nothing to read here, and the result
  // is still S_OK.
  for (VRNDXProperty& property : AttributesIn(document_, UdaKind::kProduct)) {
    product_attribute_names_.insert(property.name);
    properties.push_back(std::move(property));
  }
  return S_OK;
}

// These are the only validation properties that an XML file has, so validating asks for them too.
HRESULT VRNStepXMLProduct::AnswerValidation(bool kind_is_known, const auto& stated,
                                            auto& value) const {
  const bool requested =
      VRNStepOptions::AssemblyPropertiesRequested() || TheValidationSettings().IsOn();
  // The order of the tests fixes the answer: not requested or another kind is E_NOTIMPL, no view
  // is E_FAIL, and nothing stated is S_FALSE. value is written only on S_OK.
  if (!requested || !kind_is_known) return E_NOTIMPL;
  if (!View()) return E_FAIL;
  if (!stated || aspect_ == Aspect::kLeafDuplicate) return S_FALSE;
  value = *stated;
  return S_OK;
}

HRESULT VRNStepXMLProduct::GetValidationProperty(const void* /*node*/, ValidationProperty kind,
                                                 VRNMathPoint& value) {
  return AnswerValidation(kind == ValidationProperty::kCentroid, ReadNotionalCentroid(View()),
                          value);
}

HRESULT VRNStepXMLProduct::GetValidationProperty(const void* /*node*/, ValidationProperty kind,
                                                 int& value) {
  return AnswerValidation(kind == ValidationProperty::kChildCount, ReadChildCount(View()), value);
}

VRNStepXMLRepresentation::VRNStepXMLRepresentation(const VRNStepXMLNode::Nodes& root_versions) {
  // A single version becomes the root directly, so no artificial level appears in the structure.
  // With no versions root_ stays null.
  if (root_versions.size() == 1) {
    root_ = New<VRNStepXMLProduct>(*root_versions.front());
  } else if (!root_versions.empty()) {
    std::vector<VRNIExchangeProductInstance_var> instances;
    for (const VRNStepXMLNode* version : root_versions) {
      instances.emplace_back(New<VRNStepXMLProductInstance>(New<VRNStepXMLProduct>(*version)));
    }
    root_ = New<VRNStepXMLProduct>(std::move(instances));
  }
}

HRESULT VRNStepXMLRepresentation::GetRootProducts(std::vector<VRNIExchangeProduct_var>& roots) {
  if (root_) roots.push_back(root_);
  return S_OK;
}

}  // namespace pelorin
