/*
 * Walks the tree below a root and writes it into one STEP model. WriteChild identifies the product
 * behind a child, has GenerateProduct write it when its key is new, and then writes the occurrence
 * that ties it to its parent. GenerateProduct enters the row, writes product, shape and
 * attributes, and calls GenerateStpR7 for the children, which closes the recursion. The assembly
 * mode decides what is loaded, how a shape is written and how deep the walk goes.
 */
#include "translator/export/structure/structure_walk.h"

#include <map>

#include "host/base/files.h"
#include "host/base/trace.h"
#include "host/exchange/progress.h"
#include "host/exchange/report.h"
#include "host/step/tools.h"
#include "translator/export/structure/assembly_modes.h"
#include "translator/export/structure/external_references.h"
#include "translator/export/structure/part_content.h"
#include "translator/export/structure/product_loading.h"
#include "translator/export/structure/user_attributes.h"

namespace pelorin {
namespace {

// The product that an instance stands for in the file.
struct ChildProduct {
  // The reference product, or the instance itself when the child is flexible, light or not loaded.
  VRNProduct* product = nullptr;
  VRNUnicodeString name;
  bool is_loaded = true;
  bool is_flexible = false;
  bool is_light = false;

  bool IsItsOwn() const { return is_flexible || is_light; }
};

// Children with equal keys are one product.
using ProductKey = std::pair<const void*, VRNUnicodeString>;

ProductKey KeyOf(const ChildProduct& child) {
  // Only the name is known here, so unloaded children of one name are taken for one product.
  if (!child.is_loaded) return {nullptr, child.name};
  // Several products may stand for one attached document.
  const VRNDocument* shape = child.product->GetShapeDocument();
  // Two childless products that share document D and are both named "Bolt" get the key {D, "Bolt"}
  // and are written once. With different names they stay two products, and a product with children
  // is always keyed by itself.
  if (shape && !child.IsItsOwn() && child.product->GetChildren().empty()) {
    return {shape, child.name};
  }
  return {child.product, child.name};
}

void ReportMissingDocument(const VRNAsmStpProd& parent) {
  PutMsgPars({parent.product->GetPartNumber()}, "VRNStepMsg.Exp.MissingDocument");
  PutReportAsm(AsmItem::kProduct, AsmStatus::kFailed);
  PutReportAsm(AsmItem::kProductOccurrence, AsmStatus::kFailed);
}

// Loads the instance's product as far as it takes to learn its part number.
std::optional<ChildProduct> LoadProduct(const VRNAsmStpProd& parent, VRNProduct& instance) {
  // The reference may be missing only because the product is not loaded yet, so it is asked for
  // again after the change of mode.
  if (!instance.GetReferenceProduct()) ChangeWorkMode(instance, WorkMode::kProdMode);
  VRNProduct* reference = instance.GetReferenceProduct();
  if (!reference) {
    ReportMissingDocument(parent);
    return std::nullopt;
  }
  // In cache mode an empty part number may only mean that no more than the picture is loaded; it
  // counts as missing once kProdMode has been tried.
  if (reference->GetPartNumber().empty() && IsCacheOn() &&
      GetWorkMode(instance) == WorkMode::kVisuMode) {
    ChangeWorkMode(instance, WorkMode::kProdMode);
  }
  if (reference->GetPartNumber().empty()) {
    PutMsgPars({instance.GetOccurrence().name, parent.name}, "VRNStepMsg.Exp.NoPartNumber");
    return std::nullopt;
  }
  return ChildProduct{reference, reference->GetPartNumber()};
}

// White is how a host says that an occurrence has no colour of its own.
std::optional<Colour> OwnColour(const Occurrence& occurrence) {
  return occurrence.colour == Colour{1, 1, 1} ? std::nullopt : occurrence.colour;
}

// Each walk starts with an empty rows_, so products are shared only within one call of
// WriteProductStructure.
class StructureWalk {
 public:
  StructureWalk(ExportRun& run, OutputModel& file, const VisibilityRecords& visibility)
      : run_(run), mode_(run.mode), file_(file), visibility_(visibility) {}

  void GenerateStpR7(VRNAsmStpProd& parent) {
    const ScopedTrace trace({7, "Debut de la fonction VRNAsmToStepMonitorBase::GenerateStpR7\n"},
                            {4, "Fin de la fonction VRNAsmToStepMonitorBase::GenerateStpR7\n"},
                            {3, "<E> Erreur dans VRNAsmToStepMonitorBase::GenerateStpR7\n"});
    const std::span<const VRNIProduct_var> children = parent.product->GetChildren();
    // The index also selects the child's visibility record, so hidden children must be counted
    // too.
    for (size_t i = 0; i < children.size() && !VRNDisplayAdvController::IsInterrupted(); ++i) {
      Trace(7, "Boucle sur la liste des child, numero ", i + 1, '\n');
      WriteChild(parent, *children[i], visibility_.IsHidden(*parent.product, i));
    }
  }

 private:
  void WriteChild(VRNAsmStpProd& parent, VRNProduct& instance, bool is_hidden) {
    // Taken before Identify, which may change the mode while it loads the product.
    const WorkMode work_mode = GetWorkMode(instance);
    const std::optional<ChildProduct> child = Identify(parent, instance, is_hidden);
    if (!child) return;

    // This reference is assigned only after GenerateProduct has recursed and added other keys. A
    // std::map keeps it valid meanwhile; a container that moves its entries would not.
    VRNAsmStpProd*& row = rows_[KeyOf(*child)];
    if (!row) {
      row = &GenerateProduct(*child);
      // With one file, WriteShape has already transcribed the part, so its geometry need not stay
      // loaded.
      if (row->IsAPart() && mode_ == AssemblyMode::kOneFile) UnloadIfChanged(instance, work_mode);
    }
    Trace(7, "Nom:", row->name, " ; IsAPart:", static_cast<int>(row->source.part), '\n');

    const Occurrence& occurrence = instance.GetOccurrence();
    // Each use gets a node of its own, also when the row is shared: a bolt used twice has one row
    // and two nodes. The node points at the host's occurrence and does not copy it.
    run_.tables.AddNode(
        {.parent = &parent,
         .child = row,
         .occurrence = &occurrence,
         .instances = WriteOccurrence(file_.Model(), occurrence, parent.instances, row->instances),
         .colour = OwnColour(occurrence),
         .is_visible = !is_hidden});
    // The occurrence is already written and entered when its placement is checked, so a bad
    // placement is reported but does not remove it.
    PutReportAsm(row->is_a_component ? AsmItem::kComponentOccurrence : AsmItem::kProductOccurrence,
                 CheckPlacement(occurrence, child->name) ? AsmStatus::kGood : AsmStatus::kFailed);
  }

  // Nothing for a child that is left out.
  std::optional<ChildProduct> Identify(const VRNAsmStpProd& parent, VRNProduct& instance,
                                       bool is_hidden) const {
    // The root's file alone needs no more of a child than a name.
    if (mode_ == AssemblyMode::kRootOnly && !instance.GetReferenceProduct()) {
      // When the path gives no name, the product is loaded after all.
      VRNUnicodeString name = GetProductNameFromReferencePath(instance).name;
      if (!name.empty()) return ChildProduct{&instance, std::move(name), false};
    }
    std::optional<ChildProduct> child = LoadProduct(parent, instance);
    // A hidden child is dropped only after loading, so a missing document is reported for it as
    // well. One that was taken by its name above never gets here and is written as not visible.
    if (!child || is_hidden) return std::nullopt;

    child->is_flexible = instance.GetOccurrence().flexible;
    child->is_light =
        AreLightObjectsEnabled() && WritesWholeAssembly(mode_) && IsLightObject(instance);
    if (child->is_flexible) PutMsgPars({child->name}, "VRNStepMsg.Exp.FlexibleProduct");
    if (child->is_light) PutMsgPars({child->name}, "VRNStepMsg.Exp.LightProduct");
    // Keying by instance keeps the uses apart: two flexible uses of "Arm" become two products, and
    // FreeName settles the clash of names.
    if (child->IsItsOwn()) child->product = &instance;
    return child;
  }

  VRNAsmStpProd& GenerateProduct(const ChildProduct& child) {
    const ScopedTrace trace({7, "Creation d'un nouveau produit\n"}, {},
                            {3, "<E> Erreur dans VRNAsmToStepMonitorBase::GenerateProduct\n"});
    VRNAsmStpProd& row = AddRow(child);
    const bool is_renamed = row.name != child.name;
    PutReportAsm(row.is_a_component ? AsmItem::kComponent : AsmItem::kProduct,
                 is_renamed || child.IsItsOwn() ? AsmStatus::kAltered : AsmStatus::kGood);

    const bool refers_to_a_file =
        mode_ == AssemblyMode::kFilePerPart || mode_ == AssemblyMode::kNativeReferences;
    row.instances = file_.AddProduct(
        *row.product, row.name,
        refers_to_a_file ? ShapeLocation::kExternal : ShapeLocation::kInternal, DocumentOf(row));
    if (row.IsAPart()) WriteShape(row);
    GenerateUDA(file_.Model(), row.instances, *row.product, row.source.document.get());

    // With kRootOnly the walk goes on only through components; what lies below any other product
    // stays out of this file.
    if (mode_ != AssemblyMode::kRootOnly || row.is_a_component) GenerateStpR7(row);
    if (mode_ != AssemblyMode::kFilePerPart && !IsNested(mode_)) {
      VRNDisplayAdvController::EndTransferPart();
    }
    return row;
  }

  VRNAsmStpProd& AddRow(const ChildProduct& child) {
    VRNAsmStpProd row{.product = child.product, .name = run_.tables.FreeName(child.name)};
    if (row.name != child.name)
      PutMsgPars({child.name, row.name}, "VRNStepMsg.Exp.DuplicatedProduct");
    VRNDisplayAdvController::SetComment(row.name);
    // The light source gets the row's free name, so its file name follows a renaming.
    row.source = child.is_light ? LightShapeSource(row.name) : FindShapeSource(*row.product, mode_);
    // is_loaded comes first, because a child that is not loaded has no reference product to ask.
    row.is_a_component =
        child.is_loaded && !row.IsAPart() && !row.product->GetReferenceProduct()->IsRoot();
    // rows_ and the callers keep the address of this row while the recursion adds more, so the
    // table must not move its rows.
    return run_.tables.AddProduct(std::move(row));
  }

  std::optional<AssociatedDocument> DocumentOf(const VRNAsmStpProd& row) const {
    const DocumentKind* kind = row.source.kind;
    const bool is_the_reference = mode_ == AssemblyMode::kNativeDocuments;
    if (!kind || !(is_the_reference || VRNStepTools::IsAP203Ed1Requested())) return std::nullopt;
    if (is_the_reference) {
      return AssociatedDocument{GetPartRefName(row), kind->data_type, kind->description};
    }
    // The file that the part's document came from is named only when a reader finds it beside
    // this file, or when this run has written it there and it waits to be published with this
    // file: a part read from a STEP file, or a mesh that the schema cannot hold, has a document
    // whose file was never written.
    const VRNUnicodeString name = VRNSplitPath(row.source.file_name).FileName();
    // The folder is joined without a separator, so it must end with one. With folder "/b/" and
    // file "/a/x.VRNPart", "/b/x.VRNPart" is compared with "/a/x.VRNPart", and no document is
    // named.
    if (name.empty() || !IsAReadableFile(ContentPathOf(row.source.file_name)) ||
        CanonicalPath(run_.folder + name) != CanonicalPath(row.source.file_name)) {
      return std::nullopt;
    }
    return AssociatedDocument{name, kind->data_type, kind->description};
  }

  void WriteShape(VRNAsmStpProd& part) {
    if (mode_ == AssemblyMode::kFilePerPart) {
      ReferToPartFile(run_, file_.Model(), part);
    } else if (mode_ == AssemblyMode::kNativeReferences) {
      GenerateExternalRef(file_.Model(), part, GetPartRefName(part), kNativeFormat);
    } else if (mode_ == AssemblyMode::kOneFile) {
      const VRNDocument_var geometry = LoadGeometry(*part.product, part.source);
      // A light object may give no geometry. GetLightGeometry has told the user by then, and the
      // product stays in the file without content.
      if (!geometry) return;
      if (part.source.IsLight()) KeepForDiagnosis(*geometry);
      part.gvp = WritePartContent({*geometry, part.name, file_, part.instances});
    }
  }

  ExportRun& run_;
  const AssemblyMode mode_;
  OutputModel& file_;
  const VisibilityRecords& visibility_;
  std::map<ProductKey, VRNAsmStpProd*> rows_;
};

}  // namespace

void WriteProductStructure(ExportRun& run, OutputModel& file, const VisibilityRecords& visibility,
                           VRNAsmStpProd& root) {
  StructureWalk(run, file, visibility).GenerateStpR7(root);
}

}  // namespace pelorin
