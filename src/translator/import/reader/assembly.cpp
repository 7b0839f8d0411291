/*
 * Turns a model's product definitions and occurrences into the Products and Nodes tables that the
 * rest of the import works on. ReadProductStructure filters the definitions, gives each formation
 * a rank, which is its index in Products, and then links parents to children by rank. The order
 * matters: occurrences are matched through ranks_, cycles are cut before shapes are sought, and
 * the common root comes last, when it is known which products have no parent. A lone part leaves
 * this path after the product table.
 */
#include "translator/import/reader/assembly.h"

#include <algorithm>

#include "host/base/environment.h"
#include "host/base/interruption.h"
#include "host/base/trace.h"
#include "host/exchange/progress.h"
#include "host/exchange/report.h"
#include "translator/import/reader/assembly_graph.h"

namespace pelorin {
namespace {

constexpr InversionTraces kInversionTraces{
    .representation_not_found = "<E> VRNStepSdaiAssembly::TestInversion step one failed.\n",
    .representations_swapped = "Inversion REP_1 <-> REP_2 into RRs\n",
    .item_not_found = "<E> VRNStepSdaiAssembly::TestInversion step two failed.\n",
    .items_swapped = "Inversion ITEM_1 <-> ITEM_2 into IDTs\n",
};

constexpr std::string_view kNoProductBanner =
    "Pas de PDWAD ni de PD => retour sur la geometrie\n"
    "**************************************************************\n"
    "**                                                          **\n"
    "**                                                          **\n"
    "**                 FIN FILE OPEN STEP -> ASSEMBLY           **\n"
    "**                                                          **\n"
    "**                                                          **\n"
    "**************************************************************\n";

// Materials, plies and documents are products too, but no components.
constexpr std::string_view kExcludedCategories[] = {
    "ply_laminate",       "composite_assembly",   "ply",      "ply_piece", "processed_core",
    "isotropic_material", "anisotropic_material", "document",
};
constexpr std::string_view kExcludedDefinitions[] = {
    "COMPOSITE_ASSEMBLY_SEQUENCE_DEFINITION",
    "COMPOSITE_ASSEMBLY_DEFINITION",
    "COMPOSITE_ASSEMBLY_TABLE",
};

bool IsOneOf(std::string_view name, std::span<const std::string_view> names) {
  return std::ranges::any_of(names, [&](auto each) { return EqualsIgnoringCase(name, each); });
}

// A product in an excluded category still stays when it is also in one that is not excluded.
// Listed under "document" and "part" it is kept, listed under "document" alone it goes, and a
// product in no category at all is kept.
VRNListPtrSdaiAppInstance FindPDForProductStructure(const SdaiModel& model) {
  std::unordered_set<const SdaiAppInstance*> excluded, kept;
  for (const auto* category : model.GetEntityExtent("PRODUCT_RELATED_PRODUCT_CATEGORY")) {
    const SdaiInstanceRange products = category->GetAttr("PRODUCTS").Instances();
    auto& set = IsOneOf(category->GetAttr("NAME").Text(), kExcludedCategories) ? excluded : kept;
    set.insert(products.begin(), products.end());
  }
  VRNListPtrSdaiAppInstance definitions = model.GetEntityExtent("PRODUCT_DEFINITION");
  std::erase_if(definitions, [&](const SdaiAppInstance* definition) {
    const auto* product = definition->GetAttr("FORMATION").GetAttr("OF_PRODUCT").AsInstance();
    // A definition whose formation leads to no product is dropped too, whatever its type.
    return IsOneOf(definition->GetInstanceTypeName(), kExcludedDefinitions) || !product ||
           (excluded.contains(product) && !kept.contains(product));
  });
  return definitions;
}

// A second definition leaves the product without a main one, since none is preferred: PD moves
// behind the newcomer in OtherPDs and becomes null. If PD holds A and then B and C arrive,
// OtherPDs ends as B, A, C. Code that needs them all goes through Definitions().
void AddDefinition(VRNStpAsmProd& product, SdaiAppInstance* definition) {
  product.OtherPDs.push_back(definition);
  if (product.PD) product.OtherPDs.push_back(std::exchange(product.PD, nullptr));
}

// The message is given for the first duplicate alone, while the counts move for each one unless
// the environment variable is set. One component passes from good to altered, so their sum does
// not change.
void ReportDuplicate(const VRNUnicodeString& id, bool is_first) {
  if (is_first) PutMsgPars({id}, "VRNStepMsg.Imp.DuplicatedProduct");
  if (IsEnvSet("VRNDXSTEPImportPartialNested")) return;
  PutReportAsm(AsmItem::kComponent, AsmStatus::kAltered, 1);
  PutReportAsm(AsmItem::kComponent, AsmStatus::kGood, -1);
}

}  // namespace

StructureResult VRNStepSdaiAssembly::ReadProductStructure(AssemblyKind kind) {
  const VRNListPtrSdaiAppInstance definitions = FindPDForProductStructure(model_);
  const size_t mapped_items = model_.GetEntityExtent("MAPPED_ITEM").size();
  Trace(5, "Nombre de PD = ", definitions.size(), "\nNombre de MAPPED_ITEM = ", mapped_items, "\n");
  // Mapped items without any usable definition are enough to go on, with a product table that
  // starts empty.
  if (definitions.empty() && mapped_items == 0) {
    Trace(3, kNoProductBanner);
    return StructureResult::kNothingToRead;
  }
  BuildProductTable(definitions);
  if (kind == AssemblyKind::kPart) {
    ReportUnplacedOccurrences(kind);
    return FindReferenceOfLoneProduct();
  }
  // A cut cycle ends the reading here as well. The tables are then free of cycles, but
  // ChercheShapeRep and AddCommonRoot have not run on them.
  if (const StructureResult result = ReadOccurrences(kind); result != StructureResult::kRead) {
    return result;
  }
  ChercheShapeRep();
  AddCommonRoot();
  ReportStraySolids();
  // Counted after AddCommonRoot, so the occurrences under an added root are included.
  VRNDisplayAdvController::SetNbParts(static_cast<int>(Nodes.size()));
  Dump();
  return StructureResult::kRead;
}

StructureResult VRNStepSdaiAssembly::ReadOccurrences(AssemblyKind kind) {
  if (kind == AssemblyKind::kMappedItems) {
    CreeTableNodesMappedItem();
  } else if (!OccurrenceReader(shapes_, ranks_, kInversionTraces).CreeTableNodes(model_, *this)) {
    return StructureResult::kDamaged;
  }
  // This comes before the test for empty tables, so that a file whose usages all lack a placement
  // still gets its message before kNothingToRead is returned.
  ReportUnplacedOccurrences(kind);
  if (Nodes.empty()) return StructureResult::kNothingToRead;
  return DidAssemblyHadCycles() ? StructureResult::kCycleCut : StructureResult::kRead;
}

void VRNStepSdaiAssembly::BuildProductTable(const VRNListPtrSdaiAppInstance& definitions) {
  std::unordered_map<std::int64_t, int> rank_by_formation;
  int duplicates = 0;
  Products.reserve(definitions.size());
  for (SdaiAppInstance* definition : definitions) {
    StopIfInterruptionAsked();
    VRNStpAsmProd product = VRNStpAsmProd::Read(*definition).value();
    // The rank is entered before the product exists. It is right because AddProduct appends at
    // just that index below. For a known formation emplace changes nothing and yields the rank of
    // its first definition.
    const auto [entry, is_new] =
        rank_by_formation.emplace(product.FormationNumber, static_cast<int>(Products.size()));
    ranks_[definition] = entry->second;
    if (!is_new) {
      AddDefinition(Products[entry->second], definition);
      continue;
    }
    // The suffix is put on the original name, and its counter runs through the whole file. Three
    // products named Bolt become Bolt, Bolt_Duplicate_1 and Bolt_Duplicate_2; a second Nut after
    // them becomes Nut_Duplicate_3.
    const VRNUnicodeString id = product.Name;
    if (names_.contains(id)) ReportDuplicate(id, duplicates == 0);
    while (names_.contains(product.Name)) product.Name = Concat(id, "_Duplicate_", ++duplicates);
    AddProduct(std::move(product));
  }
}

// Appending may move the records, so hold ranks, not references, across a call.
int VRNStepSdaiAssembly::AddProduct(VRNStpAsmProd product) {
  names_.insert(product.Name);
  Products.push_back(std::move(product));
  return static_cast<int>(Products.size()) - 1;
}

// More than a query: when there are cycles, the nodes that close them are dropped and the
// occurrence tables rebuilt. Node indices shift by this. With nodes A-B, B-A and A-C, the second
// goes and A-C moves from index 2 to 1, which is why ChildNodes is cleared and filled again.
bool VRNStepSdaiAssembly::DidAssemblyHadCycles() {
  const AssemblyGraph graph = WalkAssembly(*this);
  if (graph.closing_nodes.empty()) return false;
  // The report looks up names through Nodes and Rang_pere, so it must run before the one is
  // emptied and the other overwritten.
  ReportCycles(*this, graph);

  std::vector<VRNStpAsmNode> nodes = std::exchange(Nodes, {});
  for (const int index : graph.closing_nodes) nodes[index].Rang_pere = kNoRank;
  for (VRNStpAsmProd& product : Products) product.ChildNodes.clear();
  for (VRNStpAsmNode& node : nodes) {
    StopIfInterruptionAsked();
    if (node.Rang_pere != kNoRank) AddOccurrence(std::move(node));
  }
  return true;
}

void VRNStepSdaiAssembly::AddCommonRoot() {
  if (std::ranges::count(Products, false, &VRNStpAsmProd::isAChild) < 2) return;
  const int root = AddProduct({.Name = "Assy_Root"});
  // The bound leaves out the new root, which has no parent either and would otherwise become its
  // own child.
  for (int rank = 0; rank < root; ++rank) {
    VRNStpAsmProd& product = Products[rank];
    if (product.isAChild) continue;
    AddOccurrence({.Rang_pere = root,
                   .Rang_fils = rank,
                   .Placement = VRNMathTransformation(),
                   .NAME = product.Name + ".1"});
    for (const SdaiAppInstance* definition : product.Definitions()) {
      SdaiAppInstance* shape = shapes_.ShapeOf(definition);
      if (shape && product.isAPart == ProductRole::kUndecided) FindPartShape(product, *shape);
    }
  }
}

// Only a context-dependent shape representation or a mapped item says where an occurrence is.
void VRNStepSdaiAssembly::ReportUnplacedOccurrences(AssemblyKind kind) const {
  VRNListPtrSdaiAppInstance usages = model_.GetEntityExtent("NEXT_ASSEMBLY_USAGE_OCCURRENCE");
  const auto placements = model_.GetEntityExtent("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION");
  if (usages.empty() && !placements.empty()) {
    PutMsgPars({placements.front()->GetInstanceLabel()}, "VRNStepMsg.Imp.DamagedOccurrence");
  }
  std::unordered_set<const SdaiAppInstance*> placed;
  for (const SdaiAppInstance* cdsr : placements) {
    StopIfInterruptionAsked();
    placed.insert(cdsr->GetAttr("REPRESENTED_PRODUCT_RELATION").GetAttr("DEFINITION").AsInstance());
  }
  // An end that is a product definition must have a rank, so usages of products that were filtered
  // out are not reported. This needs the table from BuildProductTable.
  const auto is_component = [&](SdaiPrimitiveH definition) {
    return !definition.IsKindOf("PRODUCT_DEFINITION") || ranks_.contains(definition.AsInstance());
  };
  std::erase_if(usages, [&](const SdaiAppInstance* usage) {
    return placed.contains(usage) || !is_component(usage->GetAttr("RELATING_PRODUCT_DEFINITION")) ||
           !is_component(usage->GetAttr("RELATED_PRODUCT_DEFINITION"));
  });
  // Each node from a mapped item makes up for one usage without a placement: 5 usages and 3 nodes
  // leave 2 to report. The comparison below comes before the subtraction, as the unsigned
  // difference would wrap with more nodes than usages.
  const size_t mapped = kind == AssemblyKind::kMappedItems ? Nodes.size() : 0;
  if (usages.size() > mapped) {
    PutMsgPars({Concat(usages.size() - mapped), usages.back()->GetInstanceLabel()},
               "VRNStepMsg.Imp.UnplacedOccurrences");
  }
}

}  // namespace pelorin
