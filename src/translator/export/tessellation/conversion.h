// The state of one tessellation export, and the steps that share it.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/document/style.h"
#include "host/exchange/tessellation.h"
#include "host/exchange/validation_properties.h"
#include "host/sdai/sdai.h"
#include "host/step/tessellated_writers.h"
#include "translator/export/tessellation/tessellation_export.h"

namespace pelorin::tessellation_export {

// The instances that a node's parent collects, each once.
class ItemList {
 public:
  void Add(SdaiAppInstance* item) {
    if (item && members_.insert(item).second) items_.push_back(item);
  }
  bool Has(const SdaiAppInstance* item) const { return members_.contains(item); }
  bool empty() const { return items_.empty(); }
  const std::vector<SdaiAppInstance*>& Items() const { return items_; }

 private:
  std::vector<SdaiAppInstance*> items_;
  std::unordered_set<const SdaiAppInstance*> members_;
};

// Whether a face names the exact geometry that it shows; the environment can say no when the module
// is loaded.
extern const bool kAddsCanonicalInfo;

// Sums of what is written, in the coordinates that it is measured in.
struct Sums {
  std::uint64_t facets = 0;
  double area = 0;
  VRNMathVector area_moment;
  std::uint64_t segments = 0;
  double length = 0;
  VRNMathVector length_moment;
  VRNMathBox box;

  void AddTriangle(const VRNMathPoint& a, const VRNMathPoint& b, const VRNMathPoint& c);
  void AddSegment(const VRNMathPoint& a, const VRNMathPoint& b);
  // Those of an item, where the placement puts it; `points` are the item's own.
  void AddPlaced(const Sums& item, const VRNMathTransformation& placement,
                 const std::vector<VRNMathPoint>& points);
  // Those of another part, moved by `shift`.
  void Add(const Sums& other, const VRNMathVector& shift);
  VRNDXTvp Surface() const;
  VRNDXTvp Curve() const;
  VRNDXTvp All() const;
};

using FloatPoint = std::array<float, 3>;
struct FloatPointHash {
  size_t operator()(const FloatPoint& p) const;
};

// Numbers distinct points from 1, in the order in which they first come. Of equal points the first
// keeps its number. Open addressing, for the millions of points of one list.
class PointNumbers {
 public:
  // `is_new` says whether the point was not there yet.
  std::int64_t Number(const FloatPoint& point, bool& is_new);
  // 0 when the point is not there.
  std::int64_t Find(const FloatPoint& point) const;
  size_t size() const { return points_.size(); }

 private:
  size_t SlotOf(const FloatPoint& point) const;
  void Grow();

  std::vector<FloatPoint> points_;
  std::vector<std::uint32_t> slots_;  // a number, or 0 for none
};

// A colour as a node gives it; nothing when it has none.
using NodeColour = std::optional<SurfaceStyle>;

// A face that was written: connecting edges find it by its node.
struct WrittenFace {
  SdaiAppInstance* instance = nullptr;
  std::vector<FloatPoint> points;         // in its own order, the order its PNINDEX gives
  std::shared_ptr<PointNumbers> numbers;  // of those points, made when an edge needs them
};

// A face as the host triangulates it.
struct FaceMesh;

// What a solid, shell, surface set, wire or point set node became.
struct WrittenItems {
  SdaiAppInstance* solid = nullptr;  // or shell, or surface set
  SdaiAppInstance* wire = nullptr;
  SdaiAppInstance* points = nullptr;
  Sums sums;  // in its own coordinates
  // The corners of its triangles and the points of its lines, for its box at any placement: a
  // reader's box takes in nothing else.
  std::vector<VRNMathPoint> own_points;

  bool IsEmpty() const { return !solid && !wire && !points; }
};

// What was written, as a graph of the items and containers that place one another: a node that is
// used in several places is one part, placed by each.
struct PlacedPart {
  const WrittenItems* items = nullptr;  // of an item; none for a container
  std::vector<std::pair<std::uint32_t, VRNMathTransformation>> children;
};

// A node where it is met: what it is written with depends on the colour that it inherits and on
// whether a hidden node holds it, so each such context is written once.
struct NodeInContext {
  TessNode node = nullptr;
  NodeColour inherited;
  bool below_hidden = false;

  bool operator==(const NodeInContext&) const = default;
};
struct NodeInContextHash {
  size_t operator()(const NodeInContext& key) const;
};

// A container that was written, for its other uses.
struct WrittenContainer {
  std::optional<std::uint32_t> part;      // in the graph; none when it is hidden
  VRNMathTransformation placement;        // of that part, in the container's parent
  std::vector<SdaiAppInstance*> offered;  // to its parent: its set, or its items when unplaced
};

class Conversion {
 public:
  Conversion(VRNIExchangeTessellatedRepresentation& representation, const VRNUnicodeString& part,
             const SdaiAppInstance* context, SdaiModel& model,
             const SdaiAppInstance* shape_representation, const SdaiAppInstance* shape);
  TessellationWritten Run();
  void SetLinks(const TessellationLinks& links) { links_ = links; }

 private:
  // The walk.
  // What a node writes is placed in the frame of the container that holds it.
  void ProcessNode(TessNode node, ItemList& parent, NodeColour inherited);
  void ProcessContainer(TessNode node, ItemList& parent, NodeColour inherited);
  WrittenContainer WriteContainer(TessNode node, ItemList& parent, NodeColour inherited);
  void ProcessSolidLike(TessNode node, TessNodeType type, ItemList& parent,
                        const NodeColour& inherited);
  void ProcessLeaf(TessNode node, ItemList& parent, const NodeColour& inherited);
  void HideCurrentItems();
  std::vector<TessNode> ChildrenOf(TessNode node);
  // The word of the report: "TESSELLATED SOLID" and the like.
  std::optional<std::string_view> ReportWordOf(TessNode node, TessNodeType type);
  void Place(const WrittenItems& items, std::uint32_t part, ItemList& parent);
  // Items that the parent lists already, used once more where they stand.
  void AddAgain(const std::vector<SdaiAppInstance*>& items, ItemList& parent);
  // A part of the graph, placed nowhere yet.
  std::uint32_t NewPart(const WrittenItems* items);

  // The writers of leaves, into the current items.
  // What they write is measured in the item's own coordinates.
  void WriteFace(TessNode node, const NodeColour& inherited);
  void AddFaceToSet(const FaceMesh& mesh, const NodeColour& own, const NodeColour& inherited);
  // The face written.
  SdaiAppInstance* AddFaceToSolid(TessNode node, FaceMesh& mesh);
  // Null when nothing is known of it.
  const SdaiAppInstance* ExactGeometryOf(TessNode node);
  void WriteEdge(TessNode node);
  void WriteConnectingEdge(TessNode node, const TessConnectingEdge& connecting,
                           const TessIndexes& side1, const std::vector<FloatPoint>& points);
  void WritePlainEdge(TessNode node, const std::vector<FloatPoint>& points);
  void WriteLine(TessNode node, const NodeColour& inherited);
  void WritePoints(TessNode node, const NodeColour& inherited);
  void StyleFace(SdaiAppInstance* face, const NodeColour& own, const NodeColour& inherited);
  std::optional<CurveStyle> CurveStyleOf(TessNode node, const NodeColour& colour);
  NodeColour ColourOf(TessNode node);
  int GeometryId(TessNode node);
  // The current item's shared list, and the 1-based number of a point in it.
  SdaiAppInstance* SharedList();
  std::int64_t SharedIndex(const FloatPoint& point);

  // Validation properties.
  void WriteItemProperties(const WrittenItems& items);
  void WritePartProperties();

  VRNIExchangeTessellatedRepresentation& representation_;
  VRNIExchangeImplementationEscapeRepresentation* escapes_;
  VRNIExchangeTessellatedRepresentationPlus* plus_;
  const VRNUnicodeString& part_name_;
  const SdaiAppInstance* context_;
  SdaiModel& model_;
  const SdaiAppInstance* shape_representation_;
  const SdaiAppInstance* shape_;
  bool validating_;
  TessellationLinks links_;

  // The node being written, and what it has made.
  struct Current {
    TessNodeType kind = TessNodeType::kLeaf;
    WrittenItems items;
    SdaiAppInstance* coordinates = nullptr;
    std::vector<VRNMathPoint> coordinate_points;
    PointNumbers numbers;
    SdaiAppInstance* solid_style = nullptr;
    NodeColour solid_colour;
    SdaiAppInstance* wire_style = nullptr;
    std::optional<Colour> wire_colour;
    bool wire_told = false;  // the node is a wire, which the report counts as a whole
    SdaiAppInstance* point_coordinates = nullptr;
    SdaiAppInstance* point_style = nullptr;
    std::unordered_map<TessNode, WrittenFace> faces;
  };
  Current current_;
  bool in_item_ = false;
  bool hidden_ = false;           // below a hidden node
  bool left_hidden_out_ = false;  // a hidden node, which only what is shown was asked of

  // And their parts of the graph.
  std::unordered_map<NodeInContext, std::pair<WrittenItems, std::uint32_t>, NodeInContextHash>
      written_;
  std::deque<WrittenItems> loose_items_;  // of leaves outside any solid-like node
  SdaiAppInstance* unmoved_ = nullptr;    // the placement of items used again where they stand
  std::unordered_map<NodeInContext, WrittenContainer, NodeInContextHash> containers_;
  // Its first part holds the roots; frame_ is the part that is being written.
  std::vector<PlacedPart> parts_{1};
  std::uint32_t frame_ = 0;
  Sums part_;
  double edge_length_ = 0;
  double face1_length_ = 0;
  double face2_length_ = 0;
};

}  // namespace pelorin::tessellation_export
