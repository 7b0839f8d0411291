// The walk of the host's node tree: containers become repositioned sets, solid-like nodes become
// tessellated items, and a node met again is referenced again.
#include "host/base/environment.h"
#include "host/base/interruption.h"
#include "host/exchange/messages.h"
#include "host/exchange/report.h"
#include "host/exchange/tessellation.h"
#include "host/exchange/validation_report.h"
#include "host/step/placements.h"
#include "host/step/tessellated_writers.h"
#include "host/step/tools.h"
#include "translator/export/tessellation/conversion.h"
#include "translator/export/tessellation/tessellation_export.h"

namespace pelorin {
namespace tessellation_export {
namespace {

const bool kSumsEdgeLengths = IsEnvSet("VRNDXGPEdgeInSTEPTess_Validation");
const bool kLinksToExact = !IsEnvSet("VRNDXNoCanonicalInfo");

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

}  // namespace

Conversion::Conversion(VRNIExchangeTessellatedRepresentation& representation,
                       const SdaiAppInstance* context, SdaiModel& model,
                       const SdaiAppInstance* shape_representation, const SdaiAppInstance* shape)
    : representation_(representation),
      escapes_(representation.QueryInterface<VRNIExchangeImplementationEscapeRepresentation>()),
      plus_(representation.QueryInterface<VRNIExchangeTessellatedRepresentationPlus>()),
      context_(context),
      model_(model),
      shape_representation_(shape_representation),
      shape_(shape),
      validating_(VRNStepTools::IsGVPRequested()) {}

void Conversion::Run() {
  unsigned count = 0;
  if (!Failed(representation_.GetRootNodes(count))) {
    for (unsigned i = 0; i < count; ++i) {
      TessNode root = nullptr;
      if (Failed(representation_.GetRootNode(i, root)) || !root) continue;
      ItemList items;
      ProcessNode(root, items, std::nullopt, VRNMathTransformation());
      // A root that gave nothing gets no representation, which would hide the others on import.
      if (items.empty()) continue;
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
  const VRNDXTvp part = part_.All();
  if (validating_ && part.HasGeometry()) WritePartProperties();
  ReportPart(part);
}

// The placement and the inherited colour are the node's own: siblings do not see them change.
void Conversion::ProcessNode(TessNode node, ItemList& parent, NodeColour inherited,
                             const VRNMathTransformation& placement) {
  StopIfInterruptionAsked();  // a tree that shares its nodes may be walked for a long time
  unsigned type = 0;
  if (Failed(representation_.GetNodeType(node, type))) return;
  switch (static_cast<TessNodeType>(type)) {
    case TessNodeType::kGroup:
      ProcessContainer(node, parent, inherited, placement);
      break;
    case TessNodeType::kBody:
    case TessNodeType::kShell:
    case TessNodeType::kSurfaceSet:
      ProcessSolidLike(node, static_cast<TessNodeType>(type), parent, inherited, placement);
      break;
    case TessNodeType::kLeaf:
      ProcessLeaf(node, parent, inherited, placement);
      break;
  }
}

bool Conversion::IsHidden(TessNode node) {
  const ExportSettings& settings = VRNStepOptions::InForce().writing;
  if (!settings.shown_only || !settings.shown_layers_only || !escapes_) return false;
  std::vector<EscapeValue> results;
  const std::array arguments{node};
  if (Failed(escapes_->CallEscapeFunction(kVisibilityFunction, arguments, results)) ||
      results.size() != 1) {
    return false;
  }
  const auto* shown = std::get_if<std::uint8_t>(&results[0]);
  return shown && *shown == 0;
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

void Conversion::ProcessContainer(TessNode node, ItemList& parent, NodeColour inherited,
                                  const VRNMathTransformation& placement) {
  if (!inherited) inherited = ColourOf(node);
  if (IsHidden(node)) return;

  std::array<float, 9> axes{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<float, 3> origin{};
  const bool positioned = representation_.GetNodePosition(node, axes, origin) == S_OK;
  VRNMathTransformation local;
  const char* word = nullptr;
  if (positioned) {
    local = VRNMathTransformation(
        VRNMath3x3Matrix({axes[0], axes[1], axes[2]}, {axes[3], axes[4], axes[5]},
                         {axes[6], axes[7], axes[8]}),
        {origin[0], origin[1], origin[2]});
    word = local.IsReflection() ? "Mirroring" : local.IsScaling() ? "Scaling" : nullptr;
    if (!local.IsFinite()) word = "Scaling";
    if (word) {
      PutMsgPars({word}, "VRNStepMsg.Exp.InvalidPositionOfComponentTess");
      local = VRNMathTransformation(VRNMath3x3Matrix(),
                                    local.IsFinite() ? local.GetVector() : VRNMathVector());
    }
  }
  const VRNMathTransformation inner = placement * local;

  // What is current belongs to the parent's level: this container's items are its own.
  const Current outer = std::exchange(current_, Current());
  const bool was_in_item = std::exchange(in_item_, false);
  ItemList children;
  ItemList& target = positioned ? children : parent;
  for (const TessNode child : ChildrenOf(node)) ProcessNode(child, target, inherited, inner);
  current_ = outer;
  in_item_ = was_in_item;

  if (!positioned || children.empty()) return;
  SdaiAppInstance* set =
      CreateSdaiTesselatedNode(model_, "", CreateSdaiAxis2Placement3D(model_, "", local));
  for (SdaiAppInstance* child : children.Items()) set->AddMember("CHILDREN", child);
  parent.Add(set);
  // A node whose rotation was dropped is not what the host gave.
  PutReport("NODE WITH POSITION", word ? ElementStatus::kDefective : ElementStatus::kTransferred);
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

// The items of a node, where its parent has them, counted once more for the part.
void Conversion::Place(const WrittenItems& items, ItemList& parent,
                       const VRNMathTransformation& placement) {
  part_.AddPlaced(items.sums, placement, items.own_points);
  parent.Add(items.solid);
  parent.Add(items.wire);
  parent.Add(items.points);
}

// Of a node written before, the item that is used twice in one place: its point set, else its
// wire, else its solid.
void Conversion::ReportDuplication(const WrittenItems& items) {
  const auto [word, item] = items.points ? std::pair{"point", items.points}
                            : items.wire ? std::pair{"wire", items.wire}
                                         : std::pair{"solid", items.solid};
  if (VRNReport* report = StaticReport()) {
    report->PutReportMsg(ElementStatus::kNotTransferred, Concat(word, " duplication"),
                         item->GetInstanceTypeName());
  }
  PutMsgPars({word, item->GetInstanceLabel()}, "VRNStepMsg.Exp.Duplication");
}

// A node is keyed by its handle, which the host keeps the same wherever the node is used.
void Conversion::ProcessSolidLike(TessNode node, TessNodeType type, ItemList& parent,
                                  const NodeColour& inherited,
                                  const VRNMathTransformation& placement) {
  if (const auto known = written_.find(node); known != written_.end()) {
    const WrittenItems& items = known->second;
    for (const SdaiAppInstance* item : {items.solid, items.wire, items.points}) {
      if (item && parent.Has(item)) {
        ReportDuplication(items);
        return;
      }
    }
    Place(items, parent, placement);
    return;
  }

  const std::optional<std::string_view> word = ReportWordOf(node, type);
  const Current outer = std::exchange(
      current_, Current{.kind = type, .wire_told = word == std::string_view("TESSELLATED WIRE")});
  const bool was_in_item = std::exchange(in_item_, true);
  for (const TessNode child : ChildrenOf(node)) ProcessLeaf(child, parent, inherited, placement);
  if (current_.coordinates) {
    PopulateSdaiCoordinatesList(*current_.coordinates, current_.coordinate_points);
  }
  WrittenItems items = std::move(current_.items);
  items.own_points.insert(items.own_points.end(), current_.coordinate_points.begin(),
                          current_.coordinate_points.end());
  current_ = outer;
  in_item_ = was_in_item;

  if (items.IsEmpty()) {
    PutMsgPars({VRNUnicodeString(word.value_or("TESSELLATED ITEM"))},
               "VRNStepMsg.Exp.MeshCorrupted");
    return;
  }
  if (validating_) WriteItemProperties(items);
  Place(items, parent, placement);
  if (word && *word != "TESSELLATED POINT") {
    PutReport(*word, items.solid || items.wire ? ElementStatus::kTransferred
                                               : ElementStatus::kNotTransferred);
  }
  written_.emplace(node, std::move(items));
}

void Conversion::ProcessLeaf(TessNode node, ItemList& parent, const NodeColour& inherited,
                             const VRNMathTransformation& placement) {
  unsigned kind_number = static_cast<unsigned>(TessGeometry::kNone);
  if (Failed(representation_.GetGeometricLink(node, kind_number))) return;
  const auto kind = static_cast<TessGeometry>(kind_number);

  // A leaf outside any solid-like node gets an item of its own: a surface set for a face.
  if (!in_item_) {
    if (kind == TessGeometry::kEdgeOfFaces) return;
    const Current outer = std::exchange(
        current_, Current{.kind = IsFace(kind) ? TessNodeType::kSurfaceSet : TessNodeType::kBody});
    in_item_ = true;
    ProcessLeaf(node, parent, inherited, placement);
    in_item_ = false;
    WrittenItems items = std::move(current_.items);
    current_ = outer;
    if (items.IsEmpty()) return;
    if (validating_) WriteItemProperties(items);
    Place(items, parent, placement);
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

int QVEXTessToStepTess::Convert(const VRNIExchangeTessellatedRepresentation_var& representation,
                                const SdaiAppInstance* context, SdaiModel& model,
                                const SdaiAppInstance* shape_representation,
                                const SdaiAppInstance* shape, TessellationLinks links) {
  if (!representation) {
    tessellation_export::ReportPart(VRNDXTvp());
    return 1;
  }
  links.to_exact = links.to_exact && tessellation_export::kLinksToExact;
  links.for_annotations =
      links.for_annotations && VRNStepTools::AreAnnotationsExported() != AnnotationLevel::kNone;
  tessellation_export::Conversion conversion(*representation, context, model, shape_representation,
                                             shape);
  conversion.SetLinks(links);
  conversion.Run();
  return 1;
}

}  // namespace pelorin
