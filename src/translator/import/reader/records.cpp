/*
 * STEP instances are turned into product and occurrence records that refer to each other by index.
 * Read makes a product record from a definition, and AddOccurrence enters a node and marks the
 * products at both its ends. FindRoot relies on those marks, so its answer holds once the
 * occurrences are all entered. The dumps write the tables to the trace.
 */
#include "translator/import/reader/records.h"

#include <algorithm>

#include "host/base/trace.h"

namespace pelorin {
namespace {

constexpr int kDumpLevel = 3;

ProductSource SourceOf(const SdaiAppInstance& formation) {
  const std::string_view source = formation.GetAttr("MAKE_OR_BUY").AsEnumeration();
  if (source == "MADE") return ProductSource::kMade;
  return source == "BOUGHT" ? ProductSource::kBought : ProductSource::kUnknown;
}

}  // namespace

std::optional<VRNStpAsmProd> VRNStpAsmProd::Read(SdaiAppInstance& definition) {
  const SdaiAppInstance* formation = definition.GetAttr("FORMATION").AsInstance();
  const SdaiAppInstance* product = Attr(formation, "OF_PRODUCT").AsInstance();
  // A product can be reached just through a formation, so this test also covers the formation that
  // is dereferenced below.
  if (!product) return std::nullopt;
  return VRNStpAsmProd{
      .PD = &definition,
      .Name = product->GetAttr("ID").Text(),
      .DefinitionId = definition.GetAttr("ID").Text(),
      .Version = formation->GetAttr("ID").Text(),
      .Description = product->GetAttr("DESCRIPTION").Text(),
      .ProductName = product->GetAttr("NAME").Text(),
      .MakeOrBuy = SourceOf(*formation),
      .FormationNumber = formation->GetInstanceId(),
  };
}

void VRNStpAsmProd::Identify(ProductProperties& properties) const {
  properties.part_number = Name;
  properties.description = Description;
  properties.definition_id = DefinitionId;
  properties.version = Version;
  properties.name = ProductName;
  properties.source = MakeOrBuy;
}

VRNListPtrSdaiAppInstance VRNStpAsmProd::Definitions() const {
  return PD ? VRNListPtrSdaiAppInstance{PD} : OtherPDs;
}

VRNUnicodeString VRNStpAsmProd::ReferenceName() const {
  if (!IsExternal() || ShapeRep.empty()) return {};
  // An external product's ShapeRep holds the instance that names its file instead of shapes. Which
  // attribute has the name depends on that instance's type, and ASSIGNED_ID is the last resort.
  const SdaiAppInstance& reference = *ShapeRep.front();
  if (isExternal == GeometryPlace::kAssociatedDocument) return reference.GetAttr("NAME").Text();
  if (reference.IsKindOf("EXTERNAL_SOURCE")) return reference.GetAttr("SOURCE_ID").Text();
  return reference.GetAttr(reference.IsKindOf("DOCUMENT") ? "ID" : "ASSIGNED_ID").Text();
}

void VRNStpAsmProd::Dump() const {
  Trace(kDumpLevel, "Name : ", Name, " -isAPart=", static_cast<int>(isAPart),
        " -isAChild=", isAChild, " -isExternal=", static_cast<int>(isExternal),
        " -NbShapeRep=", ShapeRep.size(), " -");
  for (size_t i = 0; i < ShapeRep.size(); ++i) {
    Trace(kDumpLevel, "ShapeRep[", i, "]=", ShapeRep[i]->GetInstanceLabel(), " \n");
  }
  Trace(kDumpLevel, "\n");
}

VRNUnicodeString VRNStpAsmNode::Label() const {
  // A NAME of blanks counts as missing. Without a NAUO there is nothing to replace it, and it is
  // returned as it is.
  return Trim(NAME).empty() && NAUO ? NAUO->GetInstanceLabel() : NAME;
}

void VRNStpAsmNode::Dump() const {
  Trace(kDumpLevel, "NAME : ", NAME, " -");
  if (NAUO) Trace(kDumpLevel, "NAUO=", NAUO->GetInstanceLabel(), " -");
  if (RR) Trace(kDumpLevel, "RR=", RR->GetInstanceLabel(), " -");
  Trace(kDumpLevel, "Rang_pere : ", Rang_pere, " -Rang_fils : ", Rang_fils, " \n");
}

// Both ranks must already be in Products, as neither is tested.
void ProductTables::AddOccurrence(VRNStpAsmNode node) {
  VRNStpAsmProd& parent = Products[node.Rang_pere];
  // This overwrites whatever role the parent had, so kSplitAssembly has to be set after the
  // parent's last child is entered here.
  parent.isAPart = ProductRole::kAssembly;
  // The size before the push is the new node's index: with three nodes in the table, the child is
  // entered as 3. The move comes last, once the ranks have been read.
  parent.ChildNodes.push_back(static_cast<int>(Nodes.size()));
  Products[node.Rang_fils].isAChild = true;
  Nodes.push_back(std::move(node));
}

// With a part at 0, an assembly that is a child at 1 and an assembly that is no child at 2, the
// root is 2. A table without an assembly gives kNoRank.
int ProductTables::FindRoot() const {
  const auto root = std::ranges::find_if(Products, [](const VRNStpAsmProd& product) {
    return !product.isAChild && product.IsAssembly();
  });
  return root == Products.end() ? kNoRank : static_cast<int>(root - Products.begin());
}

void ProductTables::Dump() const {
  // Spares the walk through both tables when the trace is off.
  if (!StepTrace().IsOn(kDumpLevel)) return;
  Trace(kDumpLevel, "\nNombre de produits:", Products.size(), "\n");
  for (size_t rank = 0; rank < Products.size(); ++rank) {
    Trace(kDumpLevel, rank, ": ");
    Products[rank].Dump();
  }
  Trace(kDumpLevel, "\nNombre de NAUO:", Nodes.size(), "\n");
  for (const VRNStpAsmNode& node : Nodes) node.Dump();
}

}  // namespace pelorin
