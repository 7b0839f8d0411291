// The walk of the host's node tree: containers become repositioned sets, solid-like nodes become
// tessellated items, and a node met again is referenced again, container or item.
#include <algorithm>

#include "host/base/environment.h"
#include "host/base/interruption.h"
#include "host/document/placed_sums.h"
#include "host/exchange/messages.h"
#include "host/exchange/report.h"
#include "host/exchange/tessellation.h"
#include "host/exchange/validation_report.h"
#include "host/math/points.h"
#include "host/step/placements.h"
#include "host/step/presentation/export_tables.h"
#include "host/step/presentation/style_writer.h"
#include "host/step/tessellated_writers.h"
#include "host/step/tools.h"
#include "translator/export/tessellation/conversion.h"
#include "translator/export/tessellation/tessellation_export.h"

namespace pelorin {
namespace tessellation_export {
namespace {

const bool kSumsEdgeLengths = IsEnvSet("VRNDXGPEdgeInSTEPTess_Validation");

constexpr std::string_view kSeparator = "\n======================================================";

// The part's block of the report, written for a part without a mesh too.
void ReportPart(const VRNDXTvp& part) {
  if (!StaticReport()) return;
  PutCharMsg(kSeparator);
  PutCharMsg("");
  PutCharMsg(VRNMsgCatalog::BuildMessage("VRNStepMsg.Exp.TVPofPart").text);
  PutMsgTessellatedPropertiesWithBBox(ValueOrigin::kMeasured, part);
  PutCharMsg(kSeparator);
}

// The graph of what was written, as the part's sums take it. An item's box is measured anew for
// each turn that it stands in.
class WrittenGraph {
 public:
  explicit WrittenGraph(const std::vector<PlacedPart>& parts)
      : parts_(parts), budget_(WorkOfItems(parts), kTurnedWorkAtLeast) {}

  Sums Own(std::uint32_t part, const VRNMath3x3Matrix& turn) {
    Sums sums;
    if (const WrittenItems* items = parts_[part].items) {
      budget_.Spend(1 + items->own_points.size());
      sums.AddPlaced(items->sums, VRNMathTransformation(turn, {}), items->own_points);
    }
    return sums;
  }
  // The part itself for an item, which is placed wherever it is used; 0 for a container.
  std::uint64_t OwnKey(std::uint32_t part) const {
    return parts_[part].items ? std::uint64_t{part} + 1 : 0;
  }
  void ForEachChild(std::uint32_t part, const auto& visit) const {
    for (const auto& [child, placement] : parts_[part].children) visit(child, placement);
  }

 private:
  static size_t WorkOfItems(const std::vector<PlacedPart>& parts) {
    size_t work = 0;
    for (const PlacedPart& part : parts) work += part.items ? 1 + part.items->own_points.size() : 0;
    return work;
  }

  const std::vector<PlacedPart>& parts_;
  TurnBudget budget_;
};

}  // namespace

size_t NodeInContextHash::operator()(const NodeInContext& key) const {
  size_t hash = std::hash<TessNode>()(key.node) * 2 + (key.below_hidden ? 1 : 0);
  if (const NodeColour& colour = key.inherited) {
    const Colour& c = colour->colour;
    hash = hash * 0x9E3779B97F4A7C15ULL ^ HashOfPoint(std::array{c.red, c.green, c.blue});
    hash = hash * 0x9E3779B97F4A7C15ULL ^ std::hash<double>()(colour->transparency);
  }
  return hash;
}

Conversion::Conversion(VRNIExchangeTessellatedRepresentation& representation,
                       const VRNUnicodeString& part, const SdaiAppInstance* context,
                       SdaiModel& model, const SdaiAppInstance* shape_representation,
                       const SdaiAppInstance* shape)
    : representation_(representation),
      escapes_(representation.QueryInterface<VRNIExchangeImplementationEscapeRepresentation>()),
      plus_(representation.QueryInterface<VRNIExchangeTessellatedRepresentationPlus>()),
      part_name_(part),
      context_(context),
      model_(model),
      shape_representation_(shape_representation),
      shape_(shape),
      validating_(VRNStepTools::IsGVPRequested()) {}

TessellationWritten Conversion::Run() {
  unsigned count = 0;
  bool wrote = false;
  if (!Failed(representation_.GetRootNodes(count))) {
    for (unsigned i = 0; i < count; ++i) {
      TessNode root = nullptr;
      if (Failed(representation_.GetRootNode(i, root)) || !root) continue;
      ItemList items;
      ProcessNode(root, items, std::nullopt);
      // A root that gave nothing gets no representation, which would hide the others on import.
      if (items.empty()) continue;
      wrote = true;
      SdaiAppInstance* tessellated = CreateSdaiTessellatedShapeRepresentation(model_, "", context_);
      for (SdaiAppInstance* item : items.Items()) tessellated->AddMember("ITEMS", item);
      Make(model_, "SHAPE_REPRESENTATION_RELATIONSHIP")
          .Set("NAME", " ")
          .Set("DESCRIPTION", " ")
          .Set("REP_1", shape_representation_)
          .Set("REP_2", tessellated);
    }
  }
  if (kSumsEdgeLengths) PutEdgeLengths(edge_length_, face1_length_, face2_length_);
  try {
    WrittenGraph graph(parts_);
    part_ = PlacedSums<WrittenGraph, Sums>(graph, parts_.size()).Of(0, {});
  } catch (const TooManyPlacements& error) {
    // The part states nothing that it cannot measure.
    PutMsgPars({part_name_, error.what()}, "VRNStepMsg.Exp.MeshNotMeasured");
  }
  const VRNDXTvp part = part_.All();
  // Counts beyond what a file can hold would state a falsehood.
  if (!IsStatable(part_.facets) || !IsStatable(part_.segments)) {
    PutMsg("VRNStepMsg.Exp.MeshTooBigToState");
  } else if (validating_ && part.HasGeometry()) {
    WritePartProperties();
  }
  ReportPart(part);
  return {.any = wrote, .left_hidden_out = left_hidden_out_};
}

// The inherited colour is the node's own: siblings do not see it change.
void Conversion::ProcessNode(TessNode node, ItemList& parent, NodeColour inherited) {
  StopIfInterruptionAsked();  // a tree that shares its nodes may be walked for a long time
  unsigned type = 0;
  if (Failed(representation_.GetNodeType(node, type))) return;
  switch (static_cast<TessNodeType>(type)) {
    case TessNodeType::kGroup:
      ProcessContainer(node, parent, inherited);
      break;
    case TessNodeType::kBody:
    case TessNodeType::kShell:
    case TessNodeType::kSurfaceSet:
      ProcessSolidLike(node, static_cast<TessNodeType>(type), parent, inherited);
      break;
    case TessNodeType::kLeaf:
      ProcessLeaf(node, parent, inherited);
      break;
  }
}

// A child whose fetch fails is skipped alone.
std::vector<TessNode> Conversion::ChildrenOf(TessNode node) {
  unsigned count = 0;
  std::vector<TessNode> children;
  if (Failed(representation_.GetChildNodesOfRoot(node, count))) return children;
  for (unsigned i = 0; i < count; ++i) {
    TessNode child = nullptr;
    if (!Failed(representation_.GetChildNode(node, i, child)) && child) children.push_back(child);
  }
  return children;
}

std::uint32_t Conversion::NewPart(const WrittenItems* items) {
  parts_.push_back({.items = items});
  return static_cast<std::uint32_t>(parts_.size() - 1);
}

// A container met again in the context that it was written in is placed again: its set, or the
// items that it put in its parent, are shared, and its subtree is not walked again.
void Conversion::ProcessContainer(TessNode node, ItemList& parent, NodeColour inherited) {
  const NodeInContext context{node, inherited, hidden_};
  const auto known = containers_.find(context);
  if (known == containers_.end()) {
    containers_.emplace(context, WriteContainer(node, parent, inherited));
    return;
  }
  const WrittenContainer& written = known->second;
  if (!written.part) return;
  parts_[frame_].children.emplace_back(*written.part, written.placement);
  AddAgain(written.offered, parent);
}

WrittenContainer Conversion::WriteContainer(TessNode node, ItemList& parent, NodeColour inherited) {
  WrittenContainer written;
  if (!inherited) inherited = ColourOf(node);
  // What a hidden node holds is left out, or written hidden.
  const bool hidden = hidden_ || IsHiddenNode(escapes_, node);
  const ExportSettings& settings = VRNStepOptions::InForce().writing;
  if (hidden && settings.shown_only && settings.shown_layers_only) {
    left_hidden_out_ = true;
    return written;
  }

  VRNMathTransformation local;
  const bool positioned = ReadNodePlacement(representation_, node, local);
  const char* word = nullptr;
  if (positioned) {
    word = local.IsReflection() ? "Mirroring" : local.IsScaling() ? "Scaling" : nullptr;
    if (!local.IsFinite()) word = "Scaling";
    if (word) {
      PutMsgPars({word}, "VRNStepMsg.Exp.InvalidPositionOfComponentTess");
      local = VRNMathTransformation(VRNMath3x3Matrix(),
                                    local.IsFinite() ? local.GetVector() : VRNMathVector());
    }
  }
  written.placement = local;
  written.part = NewPart(nullptr);
  parts_[frame_].children.emplace_back(*written.part, local);

  // What is current belongs to the parent's level: this container's items are its own.
  const Current outer = std::exchange(current_, Current());
  const bool was_in_item = std::exchange(in_item_, false);
  const std::uint32_t outer_frame = std::exchange(frame_, *written.part);
  const bool was_hidden = std::exchange(hidden_, hidden);
  ItemList children;
  ItemList& target = positioned ? children : parent;
  const size_t offered_before = parent.Items().size();
  for (const TessNode child : ChildrenOf(node)) ProcessNode(child, target, inherited);
  current_ = outer;
  in_item_ = was_in_item;
  frame_ = outer_frame;
  hidden_ = was_hidden;

  if (!positioned) {
    written.offered.assign(parent.Items().begin() + static_cast<std::ptrdiff_t>(offered_before),
                           parent.Items().end());
    return written;
  }
  if (children.empty()) return written;
  SdaiAppInstance* set =
      CreateSdaiTesselatedNode(model_, "", CreateSdaiAxis2Placement3D(model_, "", local));
  for (SdaiAppInstance* child : children.Items()) set->AddMember("CHILDREN", child);
  parent.Add(set);
  written.offered = {set};
  // A node whose rotation was dropped is not what the host gave.
  PutReport("NODE WITH POSITION", word ? ElementStatus::kDefective : ElementStatus::kTransferred);
  return written;
}

// An item is hidden through its styled item, which it is given without a style when it has none.
// An item written once is hidden wherever it is placed.
void Conversion::HideCurrentItems() {
  const auto hide = [&](SdaiAppInstance* item, SdaiAppInstance* styled, auto keep) {
    if (!item) return;
    if (!styled) {
      styled = CreateSdaiStyledItem(model_, " ", CreateSdaiPSA(model_, {}), item);
      keep(styled);
    }
    CreateSdaiInvisibility(model_, styled);
  };
  hide(current_.items.solid, current_.solid_style, Ajoute_ListOfSIBrep);
  hide(current_.items.wire, current_.wire_style, AjouteEdgeWireSI);
  hide(current_.items.points, current_.point_style, AjouteEdgeWireSI);
}

// The word of the report, from the kinds of the node's children; nothing when one cannot be read.
std::optional<std::string_view> Conversion::ReportWordOf(TessNode node, TessNodeType type) {
  unsigned count = 0;
  if (Failed(representation_.GetChildNodesOfRoot(node, count)) || count == 0) return std::nullopt;
  bool face = false;
  bool line = false;
  bool points = false;
  for (unsigned i = 0; i < count && !face; ++i) {
    TessNode child = nullptr;
    unsigned kind = static_cast<unsigned>(TessGeometry::kNone);
    if (Failed(representation_.GetChildNode(node, i, child)) ||
        Failed(representation_.GetGeometricLink(child, kind))) {
      return std::nullopt;
    }
    face = IsFace(static_cast<TessGeometry>(kind));
    line = line || kind == static_cast<unsigned>(TessGeometry::kLine);
    points = points || kind == static_cast<unsigned>(TessGeometry::kPoints);
  }
  if (face && type == TessNodeType::kBody) return "TESSELLATED SOLID";
  if (face && type == TessNodeType::kShell) return "TESSELLATED SHELL";
  if (!face && !line && points) return "TESSELLATED POINT";
  if (!face && line) return "TESSELLATED WIRE";
  return "TESSELLATED ITEM";
}

// The items of a node, where its parent has them: their part is placed once more in the frame.
void Conversion::Place(const WrittenItems& items, std::uint32_t part, ItemList& parent) {
  parts_[frame_].children.emplace_back(part, VRNMathTransformation());
  std::vector<SdaiAppInstance*> placed;
  for (SdaiAppInstance* item : {items.solid, items.wire, items.points}) {
    if (item) placed.push_back(item);
  }
  AddAgain(placed, parent);
}

// A set lists each of its items once, so items that the parent lists already are used again
// through a set of their own that moves nothing: each further use costs one small item, and the
// file stays as large as what it shares, however often one node lists another.
void Conversion::AddAgain(const std::vector<SdaiAppInstance*>& items, ItemList& parent) {
  if (std::ranges::none_of(items, [&](const SdaiAppInstance* item) { return parent.Has(item); })) {
    for (SdaiAppInstance* item : items) parent.Add(item);
    return;
  }
  if (!unmoved_) unmoved_ = CreateSdaiAxis2Placement3D(model_, "");
  SdaiAppInstance* again = CreateSdaiTesselatedNode(model_, "", unmoved_);
  for (SdaiAppInstance* item : items) again->AddMember("CHILDREN", item);
  parent.Add(again);
}

// A node is keyed by its handle, which the host keeps the same wherever the node is used, and by
// its context: a body that a shown and a hidden node hold is written shown and hidden.
void Conversion::ProcessSolidLike(TessNode node, TessNodeType type, ItemList& parent,
                                  const NodeColour& inherited) {
  const NodeInContext context{node, inherited, hidden_};
  if (const auto known = written_.find(context); known != written_.end()) {
    const auto& [items, part] = known->second;
    Place(items, part, parent);
    return;
  }

  const std::optional<std::string_view> word = ReportWordOf(node, type);
  const Current outer = std::exchange(
      current_, Current{.kind = type, .wire_told = word == std::string_view("TESSELLATED WIRE")});
  const bool was_in_item = std::exchange(in_item_, true);
  for (const TessNode child : ChildrenOf(node)) ProcessLeaf(child, parent, inherited);
  if (current_.coordinates) {
    PopulateSdaiCoordinatesList(*current_.coordinates, current_.coordinate_points);
  }
  if (hidden_) HideCurrentItems();
  WrittenItems items = std::move(current_.items);
  current_ = outer;
  in_item_ = was_in_item;

  if (items.IsEmpty()) {
    PutMsgPars({VRNUnicodeString(word.value_or("TESSELLATED ITEM"))},
               "VRNStepMsg.Exp.MeshCorrupted");
    return;
  }
  if (validating_) WriteItemProperties(items);
  if (word && *word != "TESSELLATED POINT") {
    PutReport(*word, items.solid || items.wire ? ElementStatus::kTransferred
                                               : ElementStatus::kNotTransferred);
  }
  auto& [stored, part] = written_.try_emplace(context, std::move(items), 0).first->second;
  part = NewPart(&stored);
  Place(stored, part, parent);
}

void Conversion::ProcessLeaf(TessNode node, ItemList& parent, const NodeColour& inherited) {
  unsigned kind_number = static_cast<unsigned>(TessGeometry::kNone);
  if (Failed(representation_.GetGeometricLink(node, kind_number))) return;
  const auto kind = static_cast<TessGeometry>(kind_number);

  // A leaf outside any solid-like node gets an item of its own: a surface set for a face.
  if (!in_item_) {
    if (kind == TessGeometry::kEdgeOfFaces) return;
    const Current outer = std::exchange(
        current_, Current{.kind = IsFace(kind) ? TessNodeType::kSurfaceSet : TessNodeType::kBody});
    in_item_ = true;
    ProcessLeaf(node, parent, inherited);
    in_item_ = false;
    if (hidden_) HideCurrentItems();
    WrittenItems items = std::move(current_.items);
    current_ = outer;
    if (items.IsEmpty()) return;
    if (validating_) WriteItemProperties(items);
    const WrittenItems& stored = loose_items_.emplace_back(std::move(items));
    Place(stored, NewPart(&stored), parent);
    return;
  }

  if (IsFace(kind)) {
    WriteFace(node, inherited);
  } else if (kind == TessGeometry::kEdgeOfFaces) {
    WriteEdge(node);
  } else if (kind == TessGeometry::kLine) {
    WriteLine(node, inherited);
  } else if (kind == TessGeometry::kPoints) {
    WritePoints(node, inherited);
  }
}

}  // namespace tessellation_export

TessellationWritten QVEXTessToStepTess::Convert(
    const VRNIExchangeTessellatedRepresentation_var& representation, const VRNUnicodeString& part,
    const SdaiAppInstance* context, SdaiModel& model, const SdaiAppInstance* shape_representation,
    const SdaiAppInstance* shape, TessellationLinks links) {
  if (!representation) {
    tessellation_export::ReportPart(VRNDXTvp());
    return {};
  }
  links.for_annotations =
      links.for_annotations && VRNStepTools::AreAnnotationsExported() != AnnotationLevel::kNone;
  tessellation_export::Conversion conversion(*representation, part, context, model,
                                             shape_representation, shape);
  conversion.SetLinks(links);
  return conversion.Run();
}

}  // namespace pelorin
