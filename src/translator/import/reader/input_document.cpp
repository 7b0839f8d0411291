/*
 * Presents a STEP file, or one product of a file already open, as an input document that hands out
 * representations by kind. One way of initializing opens a link of its own and the other borrows a
 * link and a rank; shares_link_ records which, and with it whether the whole file or one product
 * is read. Representations are made on request and kept. Close moves what was measured into the
 * shared product table and runs the checks, so it has to follow the use of the bodies.
 */
#include "translator/import/reader/input_document.h"

#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/exchange/report.h"
#include "host/step/tools.h"
#include "translator/import/reader/boundary_representation.h"
#include "translator/import/reader/part_validation.h"
#include "translator/import/reader/product_objects.h"
#include "translator/import/reader/sdai_link.h"
#include "translator/pmi_tess_import/pmi/annotation_representation.h"
#include "translator/pmi_tess_import/tessellation/tessellated_representation.h"

namespace pelorin {
namespace {

const Registered<VRNStepInputDocument> kRegistration(
    {.extends = {"stp", "step", "Z"}, .creation_name = VRNString(kStepInputDocument)});

void CheckUserProperties(VRNStepSdaiLink& link) {
  for (int rank = 0; rank < link.GetProdSize(); ++rank) {
    const VRNStpAsmProd& product = *link.GetProd(rank);
    for (const SdaiAppInstance* definition : product.Definitions()) {
      VRNStepImpUDA::CheckValidationProperties(definition, product.Name);
    }
  }
}

// The tessellated faces and edges that stand for exact ones, by instance numbers. Made once for
// each model, since every part of an assembly file asks.
struct TessellatedStandIns {
  explicit TessellatedStandIns(const SdaiModel& model) {
    for (const char* entity : {"TESSELLATED_FACE", "TESSELLATED_EDGE"}) {
      for (const SdaiAppInstance* item : model.GetEntityExtent(entity)) {
        if (const SdaiAppInstance* exact = item->GetAttr("GEOMETRIC_LINK").AsInstance()) {
          of[static_cast<int>(exact->GetInstanceId())].push_back(
              static_cast<int>(item->GetInstanceId()));
        }
      }
    }
  }

  LinkStandIns of;
};

// Links to exact geometry become links to the tessellated items that stand for it.
void LinkToStandIns(VRNStepSdaiQAN& reader, const LinkStandIns& stand_ins) {
  for (VRNStpQAN& record : reader.TableAnno) {
    // Direct links come first and the indirect ones fill the end. The two are replaced apart
    // because their number can change: of links 12, 15, 20 with one indirect, 20 is the indirect
    // one, and if it gives way to two numbers, NbIndirectLinks becomes 2. The span views the
    // record's own list, which is therefore overwritten last.
    const std::span<const int> links = record.LinkedEntities;
    const size_t direct = links.size() - record.NbIndirectLinks;
    std::vector<int> replaced = WithStandIns(links.first(direct), stand_ins);
    const std::vector<int> indirect = WithStandIns(links.subspan(direct), stand_ins);
    record.NbIndirectLinks = static_cast<int>(indirect.size());
    replaced.insert(replaced.end(), indirect.begin(), indirect.end());
    record.LinkedEntities = std::move(replaced);
  }
}

bool HasExternalProducts(VRNStepSdaiLink& link) {
  for (int rank = 0; rank < link.GetProdSize(); ++rank) {
    if (link.GetProd(rank)->IsExternal()) return true;
  }
  return false;
}

}  // namespace

VRNStepInputDocument::VRNStepInputDocument() {
  // Options already in force are kept. Without any, the document brings its own, which live as
  // long as it does, and the flags are initialized after them.
  if (VRNStepTools::GetStepOptions()) return;
  own_options_.emplace();
  VRNStepTools::InitFlags();
}

VRNStepInputDocument::~VRNStepInputDocument() {
  // An exception that left a destructor would end the program, so it is reported instead. After an
  // explicit Close the call returns at once.
  try {
    Close();
  } catch (const std::exception& error) {
    PutError(error);
  }
}

HRESULT VRNStepInputDocument::Initialize(const VRNUnicodeString& path, Driver driver) {
  SetDriver(driver);
  return Initialize(path);
}

HRESULT VRNStepInputDocument::Initialize(const VRNUnicodeString& path) {
  path_ = path;
  const auto link = New<VRNStepSdaiLink>();
  // S_FALSE passes the usual success test of an HRESULT, so a caller must compare with S_OK to
  // notice a file that was not read. The link stays null, and GetRepresentation then fails.
  if (!link->CreateSdaiModel(path)) return S_FALSE;
  link_ = link;
  rank_ = link_->GetRootRank();
  is_an_assembly_ = link_->IsAnAssembly() != AssemblyKind::kPart;
  // Both kinds are read where either is checked, so that the check can say what it leaves aside.
  if (is_an_assembly_ &&
      (VRNStepOptions::AssemblyPropertiesRequested() || VRNStepTools::IsImportGVP())) {
    link_->InitializeAvpProd();
    link_->InitializeGvpProd();
  }
  return S_OK;
}

// The rank must be that of a product in the table, as its record is read without a test. A product
// whose role is still undecided is treated as an assembly.
void VRNStepInputDocument::Initialize(VRNStepSdaiLink& link, int rank) {
  link_ = &link;
  rank_ = rank;
  path_ = link.Path();
  shares_link_ = true;
  is_an_assembly_ = link.GetProd(rank)->isAPart != ProductRole::kPart;
}

// The part is then the mesh, whose geometry the file states as it does exact geometry.
bool VRNStepInputDocument::IsExactMesh() const {
  return !boundary_ && tessellation_ && mesh_is_exact_;
}

// Without a rank the readers take the whole file; a document on a borrowed link confines them to
// its product.
int VRNStepInputDocument::ShapeRank() const { return shares_link_ ? rank_ : kNoRank; }

HRESULT VRNStepInputDocument::GetRepresentation(std::string_view kind,
                                                VRNIExchangeRepresentation_var& representation) {
  representation = nullptr;
  if (!link_) return E_FAIL;
  if (is_an_assembly_) {
    if (kind != kProductStructureKind) return E_FAIL;
    if (!product_structure_) {
      // For a file that only refers to another, the structure starts at the first product and not
      // at the root rank.
      const bool is_a_reference = link_->IsAnAssembly() == AssemblyKind::kExternalReference;
      product_structure_ = New<VRNStepRepresentation>(*link_, is_a_reference ? 0 : rank_);
    }
    representation = product_structure_;
  } else if (kind == kBoundaryKind && VRNStepTools::IsPreferedTessRep() &&
             PartRepresentation(kTessellatedKind)) {
    // The mesh is preferred and exists, so exact geometry is not read for this request. The result
    // is S_OK even when boundary_ is null, so the caller has to test the pointer too.
    representation = boundary_;
    return S_OK;
  } else {
    representation = PartRepresentation(kind);
  }
  return representation ? S_OK : E_FAIL;
}

VRNIExchangeRepresentation_var VRNStepInputDocument::PartRepresentation(std::string_view kind) {
  using Self = VRNStepInputDocument;
  const auto cached = [this](VRNIExchangeRepresentation_var& cache, auto read) {
    // Set on each request, even for a kept representation, because documents of other parts may
    // share the link and have left their own rank there. ReadTessellation relies on it.
    link_->CurrentProductRank = ShapeRank();
    // A null result is not kept as an answer: a kind that was not found is sought again on the
    // next request.
    if (!cache) cache = (this->*read)();
    return cache;
  };
  if (kind == kBoundaryKind) return cached(boundary_, &Self::ReadBoundary);
  if (kind == kTessellatedKind) return cached(tessellation_, &Self::ReadTessellation);
  if (kind == kTessellatedAnnotationKind && VRNStepOptions::AnnotationsImportRequested()) {
    return cached(tessellated_annotations_, &Self::ReadTessellatedAnnotations);
  }
  if (kind == kSemanticAnnotationKind && VRNStepTools::AreSemanticAnnotationsImported()) {
    return cached(semantic_annotations_, &Self::ReadSemanticAnnotations);
  }
  if (kind == kCompositesKind && VRNStepOptions::InForce().reading.composites) {
    return cached(composites_, &Self::ReadComposites);
  }
  return nullptr;
}

VRNIExchangeRepresentation_var VRNStepInputDocument::ReadBoundary() {
  const auto boundary =
      New<VRNStepBoundaryRepresentation>(*link_, link_->GetProd(ShapeRank()), geometry_elements_);
  // A reader without elements is dropped, and boundary_ stays null. IsExactMesh and Close take
  // that to mean that the part has no exact geometry.
  return boundary->HasBodies() ? boundary : nullptr;
}

// Kept only when it has a root, and that root has children.
VRNIExchangeRepresentation_var VRNStepInputDocument::ReadTessellation() {
  TessellationSource source{.owner = link_, .model = link_->GetSdaiModel()};
  // With a product the source is limited to its shapes, less the items that place its children.
  // Without one it stays unfiltered.
  if (const VRNStpAsmProd* product = link_->GetProd(link_->CurrentProductRank)) {
    source.filtered = true;
    const SdaiAppInstance* shape = product->ShapeRep.empty() ? nullptr : product->ShapeRep.front();
    source.context = Attr(shape, "CONTEXT_OF_ITEMS").AsInstance();
    source.shapes.assign(product->ShapeRep.begin(), product->ShapeRep.end());
    source.left_out.assign(product->PlacedItems.begin(), product->PlacedItems.end());
  }
  const auto tessellation = New<VRNDXSTEPTessellatedRepresentation>();
  tessellation->Initialize(std::move(source));
  unsigned roots = 0;
  unsigned children = 0;
  TessNode root = nullptr;
  if (Failed(tessellation->GetRootNodes(roots)) || Failed(tessellation->GetRootNode(0, root)) ||
      Failed(tessellation->GetChildNodesOfRoot(root, children)) || children == 0) {
    return nullptr;
  }
  mesh_is_exact_ = tessellation->IsExactGeometry();
  // The two flags are never both true. Close takes over the measured properties for an entirely
  // exact mesh, and for a mixed one tells the user what stays unchecked.
  mesh_mixes_exact_ = !mesh_is_exact_ && tessellation->HoldsExactGeometry();
  return tessellation;
}

VRNIExchangeRepresentation_var VRNStepInputDocument::ReadTessellatedAnnotations() {
  if (!pmi_reader_) {
    // As a null result is not kept by the caller, this flag prevents a second search for a part
    // that has no annotations.
    if (std::exchange(annotations_sought_, true)) return nullptr;
    if (VRNStepTools::IsImportGVP() && !annotation_checks_) {
      annotation_checks_ = std::make_unique<VRNDXAnnotationSetVP>();
    }
    std::optional<VRNDXAnnotationSetVP::CurrentScope> scope;
    // The scope makes this document's set of checks the current one during the search, and lasts
    // until the end of the block.
    if (annotation_checks_) scope.emplace(*annotation_checks_);
    pmi_link_ = link_;
    pmi_reader_ = link_->FindAnnotations(ShapeRank());
    // The file of an assembly may hold the annotations of a part that has a file of its own.
    if (!pmi_reader_ && !shares_link_ && link_->Referrer()) {
      pmi_link_ = link_->Referrer();
      pmi_reader_ = pmi_link_->FindAnnotationsOfReference(link_->ReferrerRank());
    }
    if (!pmi_reader_) return nullptr;
    // The mesh is handed out for the exact shape, which the links name.
    if (VRNStepTools::IsPreferedTessRep() && PartRepresentation(kTessellatedKind)) {
      const LinkStandIns& stand_ins = pmi_link_->GetSdaiModel()->Attached<TessellatedStandIns>().of;
      LinkToStandIns(*pmi_reader_, stand_ins);
      if (annotation_checks_) annotation_checks_->ReplaceLinks(stand_ins);
    }
  }
  // Adds to the elements that the boundary representation shares, so annotations must be requested
  // before the bodies are.
  pmi_reader_->CreateFakeGeometricStructureElement(*geometry_elements_);
  return New<VRNStepTessellatedAnnotationRepresentation>(pmi_reader_, pmi_link_);
}

VRNIExchangeRepresentation_var VRNStepInputDocument::ReadSemanticAnnotations() {
  const auto semantic =
      VRNInstantiateComponent<VRNIExchangeSemanticAnnotationRepresentation>("STEPSemanticPMI");
  if (const Var<VRNIExchangeRepresentationInit> init = semantic) init->Initialize(*this);
  return semantic;
}

VRNIExchangeRepresentation_var VRNStepInputDocument::ReadComposites() {
  const auto composites = VRNInstantiateComponent<VRNIExchangeRepresentation>("ReadSTEPComposites");
  const Var<VRNIExchangeRepresentationInit> init = composites;
  // The component is dropped when its initialization fails, but one without the initialization
  // interface is handed out as it is.
  return init && Failed(init->Initialize(*link_)) ? nullptr : composites;
}

HRESULT VRNStepInputDocument::GetDocumentPATH(VRNUnicodeString& path) {
  path = path_;
  return S_OK;
}

HRESULT VRNStepInputDocument::SetOption(std::string_view name, std::string_view value) {
  // Other names and values are accepted without effect.
  if (name == "Output_data_format" && value == "kvdoc") VRNStepTools::SetCreateKvdocOutput();
  return S_OK;
}

HRESULT VRNStepInputDocument::Close() {
  // Set before any work, so the checks run at most once, even if an exception cuts the first call
  // short and the destructor calls again.
  if (std::exchange(closed_, true)) return S_FALSE;
  composites_ = nullptr;
  if (!link_) return S_OK;
  if (!shares_link_ && VRNStepTools::AreUDAImported()) CheckUserProperties(*link_);
  // The last properties are shared by all parts, and making the next boundary representation
  // resets them. A part must therefore be closed before the next one is read, and before an
  // assembly is summed from the table.
  if (VRNStpAsmProd* part = boundary_ ? link_->GetProd(ShapeRank()) : nullptr) {
    part->GvpComputed = VRNDXGvp::GetLastGeometricProperties();
    part->GvpStatus = VRNDXGvp::LastPropertiesStatus();
  } else if (VRNStpAsmProd* meshed = IsExactMesh() ? link_->GetProd(ShapeRank()) : nullptr) {
    meshed->GvpComputed = VRNDXGvp::GetLastMeshProperties();
    // The mesh brings values but no verdict of its own into the status of the bodies.
    meshed->GvpStatus = ValidationStatus::kNone;
  }
  if (tessellation_) CheckTessellatedProperties(*link_, ShapeRank());
  if (!boundary_ && tessellation_ && mesh_mixes_exact_) {
    SayUncheckedPropertiesOfMixedMesh(*link_, ShapeRank());
  }
  // A part without annotations is compared all the same, where it states counts of them.
  if (annotation_checks_) annotation_checks_->CompareAllQANVP(StaticReport());
  // Done even without checks, so that nothing of this part is carried over to the next one.
  VRNDXAnnotationSetVP::ForgetPart();
  // A document on a borrowed link leaves the checks of the whole file to others, as does one that
  // is driven from outside.
  if (!shares_link_ && driver_ == Driver::kItself) CheckFile();
  return S_OK;
}

// What the import task does for the file that it was given.
void VRNStepInputDocument::CheckFile() {
  // At most one of these two applies, since a mesh counts as exact only without a boundary
  // representation. Both rely on the values that Close has just put into the table.
  if (boundary_ && VRNStepTools::IsImportGVP()) CheckGeometricProperties(*link_);
  if (IsExactMesh() && VRNStepTools::IsImportGVP()) CheckGeometricPropertiesOfMesh(*link_);
  // Totals would lack the parts of other files, which only the task learns from the translator.
  if (is_an_assembly_ &&
      (VRNStepOptions::AssemblyPropertiesRequested() || !HasExternalProducts(*link_))) {
    // Assembly properties can be compared even with external products, because they need just the
    // placements of direct children, which this file holds.
    link_->ComputeAndCheckGvpAssembly();
  } else if (is_an_assembly_) {
    link_->SayUncheckedProperties();
  }
  // The end is reported after the checks, so that their messages come before it.
  if (VRNReport* report = StaticReport(); report && VRNStepTools::IsNewReportRequested()) {
    report->PutReportMsg(FileEvent::kEnd, VRNSplitPath(path_).FileName());
  }
}

}  // namespace pelorin
