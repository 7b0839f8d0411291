// Old-style assemblies, whose shape representations place their components with mapped items.
#include "host/base/interruption.h"
#include "host/exchange/messages.h"
#include "translator/import/reader/assembly.h"

namespace pelorin {
namespace {

struct ProductShape {
  int rank;
  SdaiAppInstance* representation;
};

// Shapes of definitions without a rank are left out, and so are those without a representation. A
// product with two shapes gets two entries, and the items of both are walked.
std::vector<ProductShape> InitTableSRprod(const SdaiModel& model, const ProductRanks& ranks) {
  std::vector<ProductShape> shapes;
  for (const auto* shape : model.GetEntityExtent("SHAPE_DEFINITION_REPRESENTATION")) {
    const auto rank = ranks.find(shape->GetAttr("DEFINITION").GetAttr("DEFINITION").AsInstance());
    SdaiAppInstance* used = shape->GetAttr("USED_REPRESENTATION").AsInstance();
    if (rank != ranks.end() && used) shapes.push_back({rank->second, used});
  }
  return shapes;
}

// Leaves the node without a placement when the item lacks an end of its mapping.
void CalculeTransfoMappedItem(VRNStpAsmNode& node, const VRNUnicodeString& child_name) {
  // NAUO holds the mapped item itself here, as CreeTableNodesMappedItem stores it there.
  const auto* origin = node.NAUO->GetAttr("MAPPING_SOURCE").GetAttr("MAPPING_ORIGIN").AsInstance();
  const auto* target = node.NAUO->GetAttr("MAPPING_TARGET").AsInstance();
  if (!origin || !target) return;
  // Each end is read in the units of its own representation, so a child in inches can sit in an
  // assembly in millimetres.
  PlaceByFrames(node, RecupereRepere(target, node.ParentRep), RecupereRepere(origin, node.ChildRep),
                "VRNStepMsg.Imp.MatrixInvalide", child_name);
}

}  // namespace

void VRNStepSdaiAssembly::CreeTableNodesMappedItem() {
  const std::vector<ProductShape> shapes = InitTableSRprod(model_, ranks_);
  ProductRanks rank_by_shape;
  // When two products share a representation, emplace keeps the first rank, so its occurrences go
  // to the product listed first.
  for (const auto& [rank, representation] : shapes) rank_by_shape.emplace(representation, rank);

  for (const auto& [parent, representation] : shapes) {
    for (SdaiAppInstance* item : representation->GetAttr("ITEMS").Instances()) {
      StopIfInterruptionAsked();
      if (!item->IsKindOf("MAPPED_ITEM")) continue;
      SdaiAppInstance* mapped = MappedRepresentationOf(*item);
      if (!mapped) {
        // Only this item is dropped, whereas OccurrenceReader::CreeTableNodes gives up at its
        // first damaged occurrence.
        PutMsgPars({item->GetInstanceLabel()}, "VRNStepMsg.Imp.DamagedOccurrence");
        continue;
      }
      // A representation that no product owns becomes a product when it is first mapped. Its rank
      // is kept, so the next item that maps it adds an occurrence, not another product.
      const auto [child, is_new] = rank_by_shape.try_emplace(mapped);
      if (is_new) child->second = AddProductFor(*mapped);
      VRNStpAsmNode node{.Rang_pere = parent,
                         .Rang_fils = child->second,
                         .NAUO = item,
                         .ParentRep = representation,
                         .ChildRep = mapped,
                         .NAME = item->GetAttr("NAME").Text()};
      CalculeTransfoMappedItem(node, Products[child->second].Name);
      AddOccurrence(std::move(node));
    }
  }
}

int VRNStepSdaiAssembly::AddProductFor(const SdaiAppInstance& mapped_representation) {
  // With 5 products, a taken name Bolt becomes Bolt_5, then Bolt_5_5 if that is taken too, as the
  // count does not change in the loop.
  VRNUnicodeString name = mapped_representation.GetAttr("NAME").Text();
  while (names_.contains(name)) name += Concat('_', Products.size());
  return AddProduct({.Name = std::move(name)});
}

}  // namespace pelorin
