/*
 * The host pulls the product tree through these objects: a representation gives the root product,
 * a product gives its instances, and an instance gives the product it places. Products and
 * instances hold references into the link's tables, so the tables must not grow or shrink while
 * such an object lives. For an external product the order of calls on one object matters:
 * GetExternalFilePath records the path, GetProductDocument opens it and keeps its link, and
 * GetProperties can then read the attributes of that file as well.
 */
#include "translator/import/reader/product_objects.h"

#include <algorithm>

#include "host/base/environment.h"
#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/base/trace.h"
#include "host/exchange/messages.h"
#include "host/exchange/report.h"
#include "host/step/presentation/style_reader.h"
#include "host/step/tools.h"
#include "translator/import/reader/link_document.h"
#include "translator/import/reader/references.h"

namespace pelorin {
namespace {

// The value of "VRNDXStepParserLight" that gives referenced files to the light reader.
constexpr int kLightExternalParts = 2;

ExchangeSource ToExchangeSource(ProductSource source) {
  if (source == ProductSource::kMade) return ExchangeSource::kMade;
  return source == ProductSource::kBought ? ExchangeSource::kBought : ExchangeSource::kUnknown;
}

// Files with these extensions are opened later through GetProductDocument; for others
// GetExternalFilePath just reports the file as found.
bool IsOpenedHere(std::string_view path) {
  return std::ranges::any_of(std::array{"stp", "stpZ", "step", "kvdoc"},
                             [&](const char* extension) { return HasExtension(path, extension); });
}

// The first test looks for ".kvdoc" anywhere in the path and needs the environment switch as well.
// If either is missing, the choice is between the light and the full STEP reader.
VRNIExchangeInputDocument_var NewReaderFor(std::string_view path) {
  if (path.find(".kvdoc") != std::string_view::npos && IsEnvSet("VRNDXImpExpStepWithkvdoc")) {
    return VRNInstantiateComponent<VRNIExchangeInputDocument>("VRNKVDOCQVEXInputDocument");
  }
  const bool is_light = GetEnvInteger("VRNDXStepParserLight") == kLightExternalParts;
  return NewLateTyped<VRNIExchangeInputDocument>(is_light ? "stplight" : "stp");
}

}  // namespace

// Attributes of several definitions are strung together in the order of the definitions, and names
// that occur twice are kept twice. Each definition's finds are handed to the validation on their
// own, before they are merged.
UserProperties TakeUserProperties(const VRNStpAsmProd& product, UdaKind kind) {
  UserProperties all;
  for (const SdaiAppInstance* definition : product.Definitions()) {
    const UserProperties found = VRNStepImpUDA::GetEntityLinkedUserProperties(definition).Of(kind);
    VRNStepImpUDA::ComputeUserValidationProperties(definition, kind, found);
    all.insert(all.end(), found.begin(), found.end());
  }
  return all;
}

HRESULT VRNStepRepresentation::GetRootProducts(std::vector<VRNIExchangeProduct_var>& roots) {
  // A link without a root has kNoRank, for which GetProd gives null. The test must stay ahead of
  // New, because the constructor of VRNStepProduct dereferences the record.
  if (!link_->GetProd(root_rank_)) return E_FAIL;
  roots.emplace_back(New<VRNStepProduct>(*link_, root_rank_));
  return S_OK;
}

// The number is the instance number of the product's formation, narrowed from 64 bits to unsigned.
HRESULT VRNStepProduct::GetUniqueId(unsigned& id) {
  id = static_cast<unsigned>(record_.FormationNumber);
  return S_OK;
}

HRESULT VRNStepProduct::GetIdentification(ProductIdentification& identification) {
  identification = {.identifier = record_.Name,
                    .version = record_.Version,
                    .definition_id = record_.DefinitionId,
                    .description = record_.Description,
                    .name = record_.ProductName,
                    .source = ToExchangeSource(record_.MakeOrBuy)};
  return S_OK;
}

HRESULT VRNStepProduct::GetInstances(std::vector<VRNIExchangeProductInstance_var>& instances) {
  if (record_.ChildNodes.empty()) return E_FAIL;
  const auto add = [&](int node) {
    instances.emplace_back(New<VRNStepProductInstance>(*link_, node));
  };
  std::ranges::for_each(record_.ChildNodes, add);
  // The carrier's occurrence is kept apart from ChildNodes, so it has to be added here. Children 4
  // and 5 with carrier 9 come out as 4, 5, 9.
  if (record_.CarrierNode) add(*record_.CarrierNode);
  return S_OK;
}

// The result tells the cases apart. S_OK with the path untouched means a part whose geometry is in
// this file, S_OK with a path means a file that was found, and S_FALSE gives the path where the
// missing file was expected. A product that is not a part gives E_FAIL, unless components are
// switched off and it is not the root.
HRESULT VRNStepProduct::GetExternalFilePath(VRNUnicodeString& path) {
  if (record_.isAPart != ProductRole::kPart) {
    return rank_ != link_->GetRootRank() && VRNStepOptions::NoComponents() ? S_OK : E_FAIL;
  }
  if (!record_.IsExternal()) return S_OK;

  const VRNUnicodeString name = WithPlatformSeparators(record_.ReferenceName());
  Trace(3, "\tReal RefName = ", name.substr(0, name.rfind('.')), " \n");
  const std::optional<VRNUnicodeString> found = FindReferencedFile(link_->FileDirectory, name);
  if (!found) {
    path = ReferencedPath(link_->FileDirectory, name);
    if (!IsEnvSet("VRNDXSTEPImportPartialNested")) PutReportAsm(AsmItem::kFile, AsmStatus::kFailed);
    return S_FALSE;
  }
  path = *found;
  if (IsOpenedHere(path)) {
    // OpenExternalFile refuses an empty external_path_, so a file that is missing or of a foreign
    // type is never opened from here.
    external_path_ = path;
    if (!VRNStepTools::IsNewReportRequested()) PutCharMsg(Concat('\n', path, " : "));
  } else {
    PutReportAsm(AsmItem::kFile, AsmStatus::kGood);
  }
  return S_OK;
}

// The document is made once and then handed out again. A failed opening leaves document_ null, so
// the next call tries anew. A product of this file gets a document on the same link, narrowed to
// its rank.
HRESULT VRNStepProduct::GetProductDocument(VRNIExchangeInputDocument_var& document) {
  if (!document_ && record_.IsExternal()) {
    document_ = OpenExternalFile();
  } else if (!document_) {
    const auto on_this_link = VRNInstantiateComponent<VRNStepLinkDocument>(kStepInputDocument);
    on_this_link->Initialize(*link_, rank_);
    document_ = on_this_link;
  }
  document = document_;
  return document ? S_OK : E_FAIL;
}

VRNIExchangeInputDocument_var VRNStepProduct::OpenExternalFile() {
  // Stops endless nesting: if A.stp names B.stp and B.stp names A.stp, the link of B finds A among
  // its referrers and the product gets no document.
  if (external_path_.empty() || link_->IsBeingRead(external_path_)) return nullptr;
  VRNIExchangeInputDocument_var document = NewReaderFor(external_path_);
  if (!document || document->Initialize(external_path_) != S_OK) return nullptr;
  // Other readers' documents have no link to offer, and GetProperties then treats the product as
  // if it had no external record. SetReferrer extends the chain that IsBeingRead walks for files
  // nested deeper.
  if (const auto* step = dynamic_cast<VRNStepLinkDocument*>(document.get())) {
    external_link_ = step->GetSdaiLink();
    external_link_->SetReferrer(*link_, rank_);
  }
  return document;
}

// An external product's own file speaks first; this file adds what only it states.
HRESULT VRNStepProduct::GetProperties(UdaKind kind, UserProperties& properties) {
  if (!VRNStepTools::AreUDAImported()) return S_FALSE;
  // A file read as a single part may have no root, so a rank of -1 is raised to 0, its first
  // product. An empty table still gives null.
  const VRNStpAsmProd* external =
      external_link_ ? external_link_->GetProd(std::max(external_link_->GetRootRank(), 0))
                     : nullptr;
  if (!external && record_.Definitions().empty()) return E_FAIL;
  std::unordered_set<VRNUnicodeString> external_names;
  for (VRNDXProperty& property :
       external ? TakeUserProperties(*external, kind) : UserProperties()) {
    external_names.insert(property.name);
    properties.push_back(std::move(property));
  }
  // If the external file states MASS and this one states MASS and FINISH, the result has the
  // external MASS and then FINISH. The set holds external names alone, so repeats within this file
  // are kept.
  for (VRNDXProperty& property : TakeUserProperties(record_, kind)) {
    if (!external_names.contains(property.name)) properties.push_back(std::move(property));
  }
  return S_OK;
}

// Rang_fils must be a rank of the table, as the product's constructor does not test it.
HRESULT VRNStepProductInstance::GetReferencedProduct(VRNIExchangeProduct_var& product) {
  product = New<VRNStepProduct>(*link_, node_.Rang_fils);
  return S_OK;
}

// The reader made it when it split the assembly's own geometry off to a product of its own.
bool VRNStepProductInstance::CarriesParentShape() {
  const VRNStpAsmProd* child = link_->GetProd(node_.Rang_fils);
  return child && child->SplitFromPD != nullptr;
}

HRESULT VRNStepProductInstance::GetInstanceName(VRNUnicodeString& name,
                                                VRNUnicodeString& description) {
  name = node_.NAME;
  description = node_.Description;
  return S_OK;
}

HRESULT VRNStepProductInstance::GetPlacement(VRNMathTransformation& placement) {
  if (!node_.Placement) return E_FAIL;
  placement = *node_.Placement;
  return S_OK;
}

// S_FALSE leaves the caller's colour as it was, both with instance styling off and for an
// occurrence without a main colour.
HRESULT VRNStepProductInstance::GetInstanceColor(Colour& colour) {
  const Style* style = VRNStepOptions::InstanceStyling() ? GetPropertieImport(node_.NAUO) : nullptr;
  const std::optional<Colour> own = style ? style->MainColour() : std::nullopt;
  if (!own) return S_FALSE;
  colour = *own;
  return S_OK;
}

// An occurrence that the reader added has no NAUO to look up, so it counts as shown.
bool VRNStepProductInstance::IsShown() {
  return !VRNStepOptions::InstanceStyling() || !node_.NAUO ||
         VRNStepImpVisibilityMngr::IsVisible(*link_->GetSdaiModel(), node_.NAUO->GetInstanceId());
}

}  // namespace pelorin
