// Finds the representations that carry each product's geometry.
#include <algorithm>

#include "host/base/environment.h"
#include "host/base/files.h"
#include "host/exchange/messages.h"
#include "host/exchange/report.h"
#include "host/step/options.h"
#include "translator/import/reader/assembly.h"

namespace pelorin {
namespace {

using InstanceSet = std::unordered_set<const SdaiAppInstance*>;

// Such a representation usually holds only frames, and leaves the geometry to related ones.
bool IsPlain(const SdaiAppInstance& representation) {
  return representation.GetInstanceTypeName() == "SHAPE_REPRESENTATION";
}

bool IsAShapeRepWithGeom(const SdaiAppInstance& representation,
                         const VRNListPtrSdaiAppInstance& placed_items = {}) {
  const InstanceSet placed(placed_items.begin(), placed_items.end());
  return std::ranges::any_of(representation.GetAttr("ITEMS").Instances(), [&](const auto* item) {
    return !item->IsKindOf("AXIS2_PLACEMENT_3D") && !placed.contains(item);
  });
}

// The related representations and those of the same shape, each once.
VRNListPtrSdaiAppInstance CompanionsOf(const SdaiAppInstance& representation,
                                       const ShapeIndex& shapes) {
  VRNListPtrSdaiAppInstance companions;
  InstanceSet seen{&representation};
  const auto add = [&](SdaiAppInstance* each) {
    if (seen.insert(each).second) companions.push_back(each);
  };
  std::ranges::for_each(shapes.ChercheShapeRepParSRR(&representation), add);
  std::ranges::for_each(shapes.ChercheShapeRepParPDSCommun(&representation), add);
  return companions;
}

void WarnOfDirectGeometry(const SdaiAppInstance& representation) {
  const SdaiInstanceRange items = representation.GetAttr("ITEMS").Instances();
  if (std::ranges::none_of(items, [](const auto* item) { return IsABody(*item); })) return;
  // The severity of the message gives it its "<W> ".
  PutMsgPars(
      {"SHAPE REPRESENTATION pointing directly to geometry : " + representation.GetInstanceLabel()},
      "VRNStepMsg.SimpleMsg");
}

void SetExternal(VRNStpAsmProd& product, SdaiAppInstance* reference, GeometryPlace place) {
  product.ShapeRep = {reference};
  product.isExternal = place;
}

VRNStpAsmProd CarrierFor(const VRNStpAsmProd& assembly) {
  return {.SplitFromPD = assembly.PD,
          .DefinitionId = assembly.DefinitionId,
          .Version = assembly.Version,
          .Description = assembly.Description,
          .ProductName = assembly.ProductName,
          .MakeOrBuy = assembly.MakeOrBuy,
          .isAPart = ProductRole::kPart,
          .isAChild = true,
          .FormationNumber = assembly.FormationNumber};
}

}  // namespace

void VRNStepSdaiAssembly::ChercheShapeRep() {
  std::set<std::pair<int, const SdaiAppInstance*>> searched;
  const size_t count = Nodes.size();  // the carriers' nodes come after these
  for (size_t i = 0; i < count; ++i) {
    const int child = Nodes[i].Rang_fils;
    if (Products[child].isAPart == ProductRole::kUndecided &&
        searched.emplace(child, Nodes[i].ChildRep).second) {
      FindPartShape(Products[child], *Nodes[i].ChildRep);
    }
    const int parent = Nodes[i].Rang_pere;
    if (Products[parent].isAPart == ProductRole::kAssembly &&
        searched.emplace(parent, Nodes[i].ParentRep).second) {
      SplitOwnShape(parent, *Nodes[i].ParentRep);
    }
  }
}

void VRNStepSdaiAssembly::FindPartShape(VRNStpAsmProd& part,
                                        SdaiAppInstance& representation) const {
  if (IsPlain(representation)) {
    part.ShapeRep = CompanionsOf(representation, shapes_);
    WarnOfDirectGeometry(representation);
  }
  if (!IsPlain(representation) || IsAShapeRepWithGeom(representation)) {
    part.ShapeRep.push_back(&representation);
  }
  if (SdaiAppInstance* reference = ChercheShapeRepParExternalRef(&representation, part)) {
    SetExternal(part, reference, GeometryPlace::kExternalReference);
  } else if (part.ShapeRep.empty()) {
    if (SdaiAppInstance* document = ChercheShapeRepParPDWAD(part.PD)) {
      SetExternal(part, document, GeometryPlace::kAssociatedDocument);
    } else if (VRNStepOptions::AnnotationsImportRequested() &&
               shapes_.IsShapeRepLinkedToPMI(&representation)) {
      part.ShapeRep = {&representation};  // its context tells the part's annotations from others
    }
  }
  if (!part.ShapeRep.empty()) part.isAPart = ProductRole::kPart;
}

// The host wants pure assemblies, so geometry that an assembly holds itself goes to a new child.
void VRNStepSdaiAssembly::SplitOwnShape(int rank, SdaiAppInstance& representation) {
  VRNStpAsmProd& assembly = Products[rank];
  VRNStpAsmProd carrier = CarrierFor(assembly);
  carrier.PlacedItems = ItemsPlacingChildren(assembly, representation);
  carrier.ShapeRep = CompanionsOf(representation, shapes_);
  if (IsAShapeRepWithGeom(representation, carrier.PlacedItems) ||
      shapes_.IsShapeRepLinkedToPMI(&representation)) {
    carrier.ShapeRep.insert(carrier.ShapeRep.begin(), &representation);
  }
  if (carrier.ShapeRep.empty()) {
    SdaiAppInstance* reference = ChercheShapeRepParExternalRef(&representation, assembly);
    if (!reference) return;
    SetExternal(carrier, reference, GeometryPlace::kExternalReference);
  }
  carrier.Name = assembly.Name + "_1";
  while (names_.contains(carrier.Name)) carrier.Name.insert(assembly.Name.size() + 1, "0");

  assembly.isAPart = ProductRole::kSplitAssembly;
  assembly.CarrierNode = static_cast<int>(Nodes.size());
  Nodes.push_back({.Rang_pere = rank,
                   .Rang_fils = static_cast<int>(Products.size()),
                   .Placement = VRNMathTransformation(),
                   .NAME = assembly.Name + "_1.1"});
  AddProduct(std::move(carrier));
  for (const AsmItem item : {AsmItem::kProduct, AsmItem::kProductOccurrence}) {
    PutReportAsm(item, AsmStatus::kAltered, 1);
    PutReportAsm(item, AsmStatus::kGood, -1);
  }
}

// Some writers place each child twice: by a relationship, and by a mapped item.
VRNListPtrSdaiAppInstance VRNStepSdaiAssembly::ItemsPlacingChildren(
    const VRNStpAsmProd& assembly, const SdaiAppInstance& representation) const {
  VRNListPtrSdaiAppInstance items = representation.GetAttr("ITEMS").Instances().ToVector();
  std::erase_if(items, [](const auto* item) { return !item->IsKindOf("MAPPED_ITEM"); });
  if (items.empty()) return items;
  InstanceSet children;
  for (const int index : assembly.ChildNodes) {
    if (!children.insert(Nodes[index].ChildRep).second) continue;
    const auto related = shapes_.ChercheShapeRepParSRR(Nodes[index].ChildRep);
    children.insert(related.begin(), related.end());
  }
  std::erase_if(
      items, [&](const auto* item) { return !children.contains(MappedRepresentationOf(*item)); });
  return items;
}

SdaiAppInstance* VRNStepSdaiAssembly::ChercheShapeRepParExternalRef(
    const SdaiAppInstance* representation, VRNStpAsmProd& product) const {
  const SdaiAppInstance* document = shapes_.DocumentOf(representation);
  if (VRNUnicodeString name = Attr(document, "NAME").Text(); name.starts_with("_HBX_")) {
    product.ProductName = std::move(name);
  }
  return shapes_.ChercheExternalSourceByDocumentFile(document);
}

StructureResult VRNStepSdaiAssembly::FindReferenceOfLoneProduct() {
  if (Products.size() != 1) return StructureResult::kRead;
  VRNStpAsmProd& product = Products.front();
  SdaiAppInstance* reference = ChercheShapeRepParExternalRef(shapes_.ShapeOf(product.PD), product);
  if (!reference) return StructureResult::kRead;

  if (IsEnvSet("VRNDXImpExpStepWithkvdoc")) {
    SetExternal(product, reference, GeometryPlace::kExternalReference);
    product.isAPart = ProductRole::kAssembly;  // which makes it the root
    return StructureResult::kRead;
  }
  if (ContainsGeometry(model_)) return StructureResult::kRead;
  if (const auto name = reference->GetAttr("ASSIGNED_ID").Text(); HasExtension(name, "stp")) {
    PutMsgPars({product.Name, name}, "VRNStepMsg.Imp.ReferenceNotFollowed");
    return StructureResult::kRead;
  }
  SetExternal(product, reference, GeometryPlace::kExternalReference);
  product.isAPart = ProductRole::kPart;
  return StructureResult::kOnlyExternalReference;
}

// A broken link anywhere between a product and its geometry shows as a solid that nothing reaches.
void VRNStepSdaiAssembly::ReportStraySolids() const {
  InstanceSet reached;
  std::vector<const SdaiAppInstance*> waiting;
  const auto reach = [&](const SdaiAppInstance* representation) {
    if (representation && reached.insert(representation).second) waiting.push_back(representation);
  };
  for (const VRNStpAsmProd& product : Products) std::ranges::for_each(product.ShapeRep, reach);
  for (const VRNStpAsmNode& node : Nodes) reach(node.ChildRep);
  while (!waiting.empty()) {
    const SdaiAppInstance* representation = waiting.back();
    waiting.pop_back();
    std::ranges::for_each(shapes_.ChercheShapeRepParSRR(representation), reach);
    for (const SdaiAppInstance* item : representation->GetAttr("ITEMS").Instances()) {
      if (item->IsKindOf("MANIFOLD_SOLID_BREP")) reached.insert(item);
      reach(MappedRepresentationOf(*item));
    }
  }
  VRNListPtrSdaiAppInstance stray = model_.GetEntityExtent("MANIFOLD_SOLID_BREP");
  std::erase_if(stray, [&](const auto* solid) { return reached.contains(solid); });
  if (stray.empty()) return;
  PutMsgPars({Concat(stray.size()), stray.front()->GetInstanceLabel()},
             "VRNStepMsg.Imp.StraySolids");
}

}  // namespace pelorin
