/*
 * Turns the context-dependent shape representations of a model into nodes that place one product
 * in another. For each, CreeTableNodes has ReadUsage find the two ranks and the name,
 * ReadRepresentations settle which representation is the child's, and ReadPlacement match the two
 * items to them. That order is needed, because the choice of items relies on the ChildRep,
 * ParentRep and Inverted that the step before has left in the node. RecupereRepere and
 * PlaceByFrames do the geometry and keep no state, so the mapped-item assemblies use them too.
 */
#include "translator/import/reader/occurrence_reader.h"

#include "host/base/interruption.h"
#include "host/base/trace.h"
#include "host/exchange/messages.h"
#include "host/exchange/report.h"
#include "host/step/placements.h"

namespace pelorin {
namespace {

constexpr std::string_view kUnreadablePlacement = "VRNStepMsg.Imp.UnreadablePlacement";

// Falls back to the default factors when there is no context or its units cannot be found, so a
// placement is still read.
UnitFactors TracedUnitsOf(const SdaiAppInstance* representation) {
  const SdaiAppInstance* context = Attr(representation, "CONTEXT_OF_ITEMS").AsInstance();
  if (!context) return {};
  const std::optional<UnitFactors> found = VRNSTEPToolsUnit::GetUnitOfContext(context);
  const UnitFactors units = found.value_or(UnitFactors());
  // The arguments of Trace are formatted before it is called, so this test spares that work for
  // each frame when the level is off.
  if (StepTrace().IsOn(2)) {
    if (!found) Trace(2, "<E> GetUnitOfContext a retourne 0\n");
    Trace(2, " Facteurs de conversion ", found ? "recuperes" : "par defaut",
          " : Angle = ", FormatFixed(units.angle), " ; Length = ", FormatFixed(units.length), "\n");
  }
  return units;
}

// Whether the attribute is left out, or else is a direction that points somewhere.
bool IsAbsentOrUsable(SdaiPrimitiveH attribute) {
  const std::optional<VRNMathVector> direction = VRNStepReadDirection(attribute.AsInstance());
  return !attribute.IsSet() || (direction && Normalized(*direction));
}

SdaiAppInstance* ParentOf(const VRNStpAsmNode& node) {
  return Attr(node.NAUO, "RELATING_PRODUCT_DEFINITION").AsInstance();
}

SdaiAppInstance* ChildOf(const VRNStpAsmNode& node) {
  return Attr(node.NAUO, "RELATED_PRODUCT_DEFINITION").AsInstance();
}

}  // namespace

std::optional<VRNMathTransformation> RecupereRepere(const SdaiAppInstance* placement,
                                                    const SdaiAppInstance* representation) {
  const std::optional<geometry::Placement> read =
      VRNStepReadPlacement(placement, TracedUnitsOf(representation));
  // The test of the result must stay first, since placement is dereferenced right after it and
  // ReadPlacement can pass null.
  if (!read || !IsAbsentOrUsable(placement->GetAttr("AXIS")) ||
      !IsAbsentOrUsable(placement->GetAttr("REF_DIRECTION"))) {
    return std::nullopt;
  }
  // Parallel directions span no plane: an axis (0, 0, 1) with a reference (0, 0, 2) has the cross
  // product (0, 0, 0), which cannot be normalised.
  if (read->axis && read->reference && !Normalized(Cross(*read->axis, *read->reference))) {
    return std::nullopt;
  }
  return read->Frame();
}

void PlaceByFrames(VRNStpAsmNode& node, const std::optional<VRNMathTransformation>& in_parent,
                   const std::optional<VRNMathTransformation>& in_child, std::string_view key,
                   const VRNUnicodeString& subject) {
  constexpr VRNMathTransformation kIdentity;
  // Goes from the child's space into its frame, then out through the parent's. With unrotated
  // frames at (10, 0, 0) in the child and (100, 50, 0) in the parent, the placement is a shift by
  // (90, 50, 0).
  node.Placement = in_parent.value_or(kIdentity) * in_child.value_or(kIdentity).RigidInverse();
  if (in_parent && in_child) return;
  PutMsgPars({subject}, key);
  // The two calls cancel out, so the occurrence moves from good to altered and the total stays the
  // same.
  PutReportAsm(AsmItem::kComponentOccurrence, AsmStatus::kAltered, 1);
  PutReportAsm(AsmItem::kComponentOccurrence, AsmStatus::kGood, -1);
}

bool OccurrenceReader::CreeTableNodes(const SdaiModel& model, ProductTables& tables) {
  const auto placements = model.GetEntityExtent("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION");
  tables.Nodes.reserve(placements.size());
  for (SdaiAppInstance* cdsr : placements) {
    StopIfInterruptionAsked();
    std::optional<VRNStpAsmNode> node = ReadUsage(*cdsr);
    // Tested before the shapes are read, so a product placed in itself is reported and skipped
    // without failing the whole structure.
    if (node && node->Rang_pere == node->Rang_fils) {
      PutMsgPars({node->Label(), tables.Products[node->Rang_pere].Name},
                 "VRNStepMsg.Imp.OccurrenceOfItself");
    } else if (node && ReadRepresentations(*node) && ReadPlacement(*node)) {
      tables.AddOccurrence(std::move(*node));
    } else {
      PutMsgPars({cdsr->GetInstanceLabel()}, "VRNStepMsg.Imp.DamagedOccurrence");
      // Nodes added before the damaged one stay in the tables.
      return false;
    }
  }
  Trace(5, "FIN Boucle sur les CDSR\n");
  // A model without any such placement also gives false, though no message is put.
  return !placements.empty();
}

int OccurrenceReader::RankOf(const SdaiAppInstance* definition) const {
  const auto found = ranks_.find(definition);
  return found == ranks_.end() ? kNoRank : found->second;
}

std::optional<VRNStpAsmNode> OccurrenceReader::ReadUsage(SdaiAppInstance& cdsr) const {
  VRNStpAsmNode node{
      .NAUO = cdsr.GetAttr("REPRESENTED_PRODUCT_RELATION").GetAttr("DEFINITION").AsInstance(),
      .CDSR = &cdsr,
      .RR = cdsr.GetAttr("REPRESENTATION_RELATION").AsInstance(),
  };
  node.Rang_pere = RankOf(ParentOf(node));
  node.Rang_fils = RankOf(ChildOf(node));
  // Both ranks were reached through NAUO, so once they are known it can be dereferenced below.
  if (!node.RR || node.Rang_pere == kNoRank || node.Rang_fils == kNoRank) return std::nullopt;
  node.NAME = node.NAUO->GetAttr("ID").Text();
  // An ID that is empty or a single space says nothing to the user, so the usage's NAME takes its
  // place.
  if (node.NAME.empty() || node.NAME == " ") node.NAME = node.NAUO->GetAttr("NAME").Text();
  node.Description = node.NAUO->GetAttr("DESCRIPTION").Text();
  return node;
}

bool OccurrenceReader::ReadRepresentations(VRNStpAsmNode& node) const {
  node.ChildRep = node.RR->GetAttr("REP_1").AsInstanceOf("REPRESENTATION");
  node.ParentRep = node.RR->GetAttr("REP_2").AsInstanceOf("REPRESENTATION");
  if (!node.ChildRep || !node.ParentRep) return false;

  // REP_1 is taken as the child's until the file shows otherwise. REP_2 being a shape of the child
  // proves a swap; if neither is, REP_1 being a shape of the parent does. With no evidence the
  // order of the file stands.
  node.Inverted = shapes_.IsShapeOf(node.ParentRep, ChildOf(node));
  if (!node.Inverted && !shapes_.IsShapeOf(node.ChildRep, ChildOf(node))) {
    Trace(4, traces_.representation_not_found);
    node.Inverted = shapes_.IsShapeOf(node.ChildRep, ParentOf(node));
  }
  if (node.Inverted) {
    Trace(4, traces_.representations_swapped);
    std::swap(node.ChildRep, node.ParentRep);
  }
  // A foreign shape only earns a message, and the occurrence is still placed.
  if (BelongsToAnother(node.ChildRep, ChildOf(node), node.Rang_fils) ||
      BelongsToAnother(node.ParentRep, ParentOf(node), node.Rang_pere)) {
    PutMsgPars({node.Label()}, "VRNStepMsg.Imp.ForeignShape");
  }
  return true;
}

bool OccurrenceReader::BelongsToAnother(const SdaiAppInstance* representation,
                                        const SdaiAppInstance* definition, int rank) const {
  // A definition without a shape of its own gives nothing to compare with, so it raises no
  // complaint.
  if (!shapes_.ShapeOf(definition) || shapes_.IsShapeOf(representation, definition)) return false;
  const int owner = RankOf(shapes_.OwnerOf(representation));
  return owner != kNoRank && owner != rank;
}

bool OccurrenceReader::ReadPlacement(VRNStpAsmNode& node) {
  node.Operator = node.RR->GetAttr("TRANSFORMATION_OPERATOR").AsInstance();
  if (!node.Operator) return false;
  const SdaiAppInstance* in_child = node.Operator->GetAttr("TRANSFORM_ITEM_1").AsInstance();
  const SdaiAppInstance* in_parent = node.Operator->GetAttr("TRANSFORM_ITEM_2").AsInstance();
  if (TestInversion(node)) std::swap(in_child, in_parent);

  // Without the item of REP_1 there is no transformation at all; without the other, half of one.
  const SdaiAppInstance* of_first_representation = node.Inverted ? in_parent : in_child;
  // Inverted tells which side REP_1 ended up on, so this finds its item even when the items were
  // swapped and the representations were not.
  if (!of_first_representation) {
    // Drops the other item too, so that it does not place the component on its own.
    in_child = in_parent = nullptr;
  } else if (!in_child || !in_parent) {
    return false;
  }
  PlaceByFrames(node, RecupereRepere(in_parent, node.ParentRep),
                RecupereRepere(in_child, node.ChildRep), kUnreadablePlacement, node.Label());
  return true;
}

bool OccurrenceReader::TestInversion(const VRNStpAsmNode& node) {
  // The items of a representation are listed once and kept, so a part placed 200 times does not
  // have them walked 200 times.
  const auto [entry, is_new] = items_.try_emplace(node.ChildRep);
  auto& items = entry->second;
  if (is_new) {
    const SdaiInstanceRange listed = node.ChildRep->GetAttr("ITEMS").Instances();
    items.insert(listed.begin(), listed.end());
  }
  const bool has_first = items.contains(node.Operator->GetAttr("TRANSFORM_ITEM_1").AsInstance());
  const bool has_second = items.contains(node.Operator->GetAttr("TRANSFORM_ITEM_2").AsInstance());
  // The first item wins when the child lists both. If it lists only the second, the items are
  // swapped; if it lists neither, they are taken to follow the order of the representations, which
  // Inverted records.
  if (has_first) return false;
  Trace(4, has_second ? traces_.items_swapped : traces_.item_not_found);
  return has_second || node.Inverted;
}

}  // namespace pelorin
