// Builds a "wvr" document from the tessellated representation of any input document.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "host/base/interruption.h"
#include "host/base/registry.h"
#include "host/document/document.h"
#include "host/document/mesh.h"
#include "host/document/placed_sums.h"
#include "host/exchange/annotation_transfer.h"
#include "host/exchange/annotation_validation.h"
#include "host/exchange/interfaces.h"
#include "host/exchange/tessellation.h"
#include "host/exchange/validation_properties.h"
#include "host/exchange/validation_settings.h"
#include "host/math/points.h"

namespace pelorin {
namespace {

// Written by a representation only when the node has a colour.
constexpr unsigned kNoAlpha = 555;

// Whether a placement holds only finite values that single precision holds, as the points that a
// representation gives do: one beyond it would carry them out of reach.
bool IsInSinglePrecision(const VRNMathTransformation& placement) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  const auto within = [](const VRNMathVector& v) {
    return std::abs(v.x) <= kLargest && std::abs(v.y) <= kLargest && std::abs(v.z) <= kLargest;
  };
  const VRNMath3x3Matrix& axes = placement.GetMatrix();
  return within(placement.GetVector()) && within(axes.Column(0)) && within(axes.Column(1)) &&
         within(axes.Column(2));
}

VRNMathPoint PointAt(std::span<const float> points, size_t offset) {
  return {points[offset], points[offset + 1], points[offset + 2]};
}

std::vector<VRNMathPoint> PointsOf(std::span<const float> floats) {
  std::vector<VRNMathPoint> points(floats.size() / 3);
  for (size_t i = 0; i < points.size(); ++i) points[i] = PointAt(floats, 3 * i);
  return points;
}

// Offsets to indexes; nothing when one of them is not that of a point.
std::optional<std::vector<std::uint32_t>> IndexesOf(std::span<const std::uint32_t> offsets,
                                                    size_t point_count) {
  std::vector<std::uint32_t> indexes(offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (offsets[i] % 3 != 0 || offsets[i] / 3 >= point_count) return std::nullopt;
    indexes[i] = offsets[i] / 3;
  }
  return indexes;
}

std::optional<std::vector<MeshRun>> RunsOf(std::span<const std::uint32_t> offsets,
                                           std::span<const std::uint32_t> sizes,
                                           size_t point_count) {
  const auto indexes = IndexesOf(offsets, point_count);
  if (!indexes) return std::nullopt;
  std::vector<MeshRun> runs;
  runs.reserve(sizes.size());
  size_t start = 0;
  for (const std::uint32_t size : sizes) {
    if (size > indexes->size() - start) return std::nullopt;
    runs.emplace_back(indexes->begin() + start, indexes->begin() + start + size);
    start += size;
  }
  return runs;
}

// Nothing when the triangulation names points that it lacks, is not finite, or makes no triangle:
// a face is there to cover something.
std::optional<MeshFace> FaceOf(const TessFaceTriangulation& triangulation) {
  MeshFace face;
  face.points = PointsOf(triangulation.points);
  face.normals = PointsOf(triangulation.normals);
  const size_t count = face.points.size();
  if (triangulation.triangles.size() % 3 != 0) return std::nullopt;
  const auto corners = IndexesOf(triangulation.triangles, count);
  auto strips = RunsOf(triangulation.strip_offsets, triangulation.strip_sizes, count);
  auto fans = RunsOf(triangulation.fan_offsets, triangulation.fan_sizes, count);
  if (!corners || !strips || !fans) return std::nullopt;
  const auto makes_triangles = [](const MeshRun& run) { return run.size() >= 3; };
  if (corners->empty() && std::ranges::none_of(*strips, makes_triangles) &&
      std::ranges::none_of(*fans, makes_triangles)) {
    return std::nullopt;
  }
  face.triangles.resize(corners->size() / 3);
  for (size_t i = 0; i < face.triangles.size(); ++i) {
    face.triangles[i] = {(*corners)[3 * i], (*corners)[3 * i + 1], (*corners)[3 * i + 2]};
  }
  face.strips = std::move(*strips);
  face.fans = std::move(*fans);
  const auto finite = [](const VRNMathPoint& p) { return IsFinite(p); };
  if (!std::ranges::all_of(face.points, finite) || !std::ranges::all_of(face.normals, finite)) {
    return std::nullopt;
  }
  for (VRNMathVector& normal : face.normals) normal = Normalized(normal).value_or(normal);
  return face;
}

VRNMathVector Vector(const TessTriple& triple) { return {triple[0], triple[1], triple[2]}; }

VRNDXTvp TvpOf(const MeshMeasures& measures) {
  VRNDXTvp tvp;
  // Counts beyond what the properties hold stop at the largest they hold.
  constexpr std::uint64_t kMost = std::numeric_limits<std::int64_t>::max();
  if (measures.facets > 0) {
    tvp.facets = static_cast<std::int64_t>(std::min(measures.facets, kMost));
    tvp.area = measures.area;
    tvp.centroid = measures.centroid;
  }
  if (measures.segments > 0) {
    tvp.segments = static_cast<std::int64_t>(std::min(measures.segments, kMost));
    tvp.length = measures.length;
    tvp.wire_centroid = measures.wire_centroid;
  }
  tvp.box = measures.box;
  return tvp;
}

VRNDXGvp GvpOf(const MeshMeasures& measures) {
  if (measures.facets == 0) return {};
  return {.volume = measures.volume,
          .area = measures.area,
          .centroid = measures.volume != 0 ? measures.volume_centroid : measures.centroid,
          .box = measures.box};
}

// Walks a representation depth first into a tree of its own, in which a group or body that several
// groups hold is read once and shared.
class MeshReader {
 public:
  MeshReader(VRNIExchangeTessellatedRepresentation& representation, const VRNUnicodeString& origin)
      : representation_(representation),
        plus_(representation.QueryInterface<VRNIExchangeTessellatedRepresentationPlus>()),
        escapes_(representation.QueryInterface<VRNIExchangeImplementationEscapeRepresentation>()),
        origin_(FilePrefix(origin)) {}

  MeshTree Read() && {
    unsigned count = 0;
    if (Failed(representation_.GetRootNodes(count))) return std::move(tree_);
    for (unsigned i = 0; i < count; ++i) {
      TessNode root = nullptr;
      if (Failed(representation_.GetRootNode(i, root)) || !root) continue;
      if (const auto node = ReadNode(root, 0)) tree_.roots.push_back(*node);
    }
    tree_.PutParentsFirst();
    return std::move(tree_);
  }

 private:
  // The index of the node made for it; nothing when it gives nothing. Nodes are made children
  // first. Throws VRNInterrupted: a tree cut short is no tree to keep.
  std::optional<std::uint32_t> ReadNode(TessNode node, int depth) {
    StopIfInterruptionAsked();
    if (const auto known = groups_.find(node); known != groups_.end()) {
      // Where it is used again, it must not reach deeper than a tree may.
      if (depth + HeightOf(known->second) <= MeshTree::kMaxDepth) return known->second;
      PutMsgPars({origin_, Identifier(node)}, "VRNStepMsg.Imp.MeshTooDeep");
      return std::nullopt;
    }
    // A body already read makes no new node, so the bound on nodes does not refuse it.
    if (const auto leaf = leaves_.find(node); leaf != leaves_.end()) return leaf->second;
    if (tree_.nodes.size() >= kMostNodes) {
      if (!too_many_) PutMsgPars({origin_, Identifier(node)}, "VRNStepMsg.Imp.MeshTooBig");
      too_many_ = true;
      return std::nullopt;
    }
    unsigned type = 0;
    const HRESULT typed = representation_.GetNodeType(node, type);
    if (typed == kNodeNotRead) NotRead(node);
    if (Failed(typed)) return std::nullopt;
    switch (static_cast<TessNodeType>(type)) {
      case TessNodeType::kGroup:
        return ReadGroup(node, depth);
      case TessNodeType::kBody:
      case TessNodeType::kShell:
      case TessNodeType::kSurfaceSet:
        return LeafOf(node, static_cast<TessNodeType>(type));
      case TessNodeType::kLeaf:
        return LeafOf(node, TessNodeType::kLeaf);
    }
    return std::nullopt;
  }

  std::optional<std::uint32_t> ReadGroup(TessNode node, int depth) {
    if (on_path_.contains(node)) {
      PutMsgPars({origin_, Identifier(node)}, "VRNStepMsg.Imp.MeshContainsItself");
      return std::nullopt;
    }
    if (depth > MeshTree::kMaxDepth) {
      PutMsgPars({origin_, Identifier(node)}, "VRNStepMsg.Imp.MeshTooDeep");
      return std::nullopt;
    }
    const std::optional<VRNMathTransformation> placement = PlacementOf(node);
    if (!placement) {
      Lost(node);
      return std::nullopt;
    }
    MeshNode made{.placement = *placement, .style = SurfaceStyleOf(node)};
    made.shown = !IsHiddenNode(escapes_, node);
    on_path_.insert(node);
    unsigned count = 0;
    representation_.GetChildNodesOfRoot(node, count);
    for (unsigned i = 0; i < count; ++i) {
      TessNode child = nullptr;
      if (Failed(representation_.GetChildNode(node, i, child)) || !child) continue;
      if (const auto read = ReadNode(child, depth + 1)) made.children.push_back(*read);
    }
    on_path_.erase(node);
    // A set of a file that another holds is there to hold something; a shape may hold its
    // placement alone, and a node that a document made, a product without geometry.
    if (depth > 0 && made.children.empty() && IsItemOfFile(node)) {
      HoldsNothing(node);
      return std::nullopt;
    }
    int height = 0;
    for (const std::uint32_t child : made.children) height = std::max(height, 1 + HeightOf(child));
    tree_.nodes.push_back(std::move(made));
    const auto index = static_cast<std::uint32_t>(tree_.nodes.size() - 1);
    heights_.resize(tree_.nodes.size());
    heights_[index] = height;
    groups_.emplace(node, index);
    return index;
  }

  int HeightOf(std::uint32_t node) const { return node < heights_.size() ? heights_[node] : 0; }

  // The identity for a group that is not placed; nothing for one whose placement is beyond what
  // the points of a mesh hold.
  std::optional<VRNMathTransformation> PlacementOf(TessNode node) {
    VRNMathTransformation placement;
    if (!ReadNodePlacement(representation_, node, placement)) return VRNMathTransformation();
    if (!IsInSinglePrecision(placement)) return std::nullopt;
    return placement;
  }

  // A leaf node that shows the body. A body that several nodes show is read once, and has one
  // node, which each of them holds; one that gives nothing is tried once.
  std::optional<std::uint32_t> LeafOf(TessNode node, TessNodeType type) {
    const auto [known, added] = leaves_.try_emplace(node);
    if (!added) return known->second;
    std::optional<MeshBody> body = type == TessNodeType::kLeaf ? LooseBody(node) : ReadBody(node);
    if (!body) return std::nullopt;
    if (type == TessNodeType::kShell && body->kind == MeshBodyKind::kSolid) {
      body->kind = MeshBodyKind::kShell;
    }
    if (type == TessNodeType::kSurfaceSet && body->kind == MeshBodyKind::kSolid) {
      body->kind = MeshBodyKind::kSurfaceSet;
    }
    tree_.bodies.push_back(std::move(*body));
    // Hidden where the source hides the item, which then is hidden wherever it is placed.
    tree_.nodes.push_back({.body = static_cast<std::uint32_t>(tree_.bodies.size() - 1),
                           .shown = !IsHiddenNode(escapes_, node)});
    // Reading the body added no entry, so `known` still stands.
    known->second = static_cast<std::uint32_t>(tree_.nodes.size() - 1);
    return known->second;
  }

  std::optional<MeshBody> ReadBody(TessNode node) {
    unsigned count = 0;
    representation_.GetChildNodesOfRoot(node, count);
    std::vector<TessNode> children;
    for (unsigned i = 0; i < count; ++i) {
      TessNode child = nullptr;
      if (!Failed(representation_.GetChildNode(node, i, child)) && child) children.push_back(child);
    }
    MeshBody body;
    body.id = IdOf(node);
    body.style.surface = SurfaceStyleOf(node);
    faces_not_read_ = 0;
    for (const TessNode child : children) AddLeaf(child, child == node, body);
    if (faces_not_read_ > 0) {
      PutMsgPars({origin_, Identifier(node), VRNUnicodeString(std::to_string(faces_not_read_))},
                 "VRNStepMsg.Imp.MeshFacesNotRead");
    }
    ResolveConnectingEdges(body);
    if (!body.lines.empty()) {
      body.style.curve = CurveStyleOf(node);
      for (MeshLine& line : body.lines) {
        if (line.style == body.style.curve) line.style.reset();
      }
    }
    std::optional<MeshBody> finished = Finish(std::move(body));
    if (!finished && IsItemOfFile(node)) HoldsNothing(node);
    // What the file states of a body that gives nothing is compared with nothing, and fails.
    if (TheValidationSettings().IsOn()) CheckStatedValues(node, finished ? *finished : MeshBody{});
    return finished;
  }

  // What the source states for the body itself, in its own coordinates, against what it holds.
  void CheckStatedValues(TessNode node, const MeshBody& body) {
    auto* values = representation_.QueryInterface<VRNIExchangeValidationProperties>();
    if (!values) return;
    VRNDXTvp stated;
    int count = 0;
    double amount = 0;
    VRNMathPoint centre;
    if (values->GetValidationProperty(node, ValidationProperty::kFacetCount, count) == S_OK) {
      stated.facets = count;
    }
    if (values->GetValidationProperty(node, ValidationProperty::kSegmentCount, count) == S_OK) {
      stated.segments = count;
    }
    if (stated.facets &&
        values->GetValidationProperty(node, ValidationProperty::kArea, amount) == S_OK) {
      stated.area = amount;
    }
    if (stated.segments &&
        values->GetValidationProperty(node, ValidationProperty::kLength, amount) == S_OK) {
      stated.length = amount;
    }
    if (values->GetValidationProperty(node, ValidationProperty::kCentroid, centre) == S_OK) {
      stated.centroid = centre;
    }
    if (values->GetValidationProperty(node, ValidationProperty::kWireCentroid, centre) == S_OK) {
      stated.wire_centroid = centre;
    }
    if (!stated.IsInitialized()) return;
    VRNUnicodeString kind;
    values->GetEntityName(node, kind);
    TvpOf(MeshTree::Measure(body, VRNMathTransformation()))
        .Compare(stated, Concat(origin_, kind, " #", Identifier(node)));
  }

  // A face, line or point set outside any body gets one of its own.
  std::optional<MeshBody> LooseBody(TessNode node) {
    MeshBody body;
    body.id = IdOf(node);
    AddLeaf(node, false, body);
    ResolveConnectingEdges(body);
    if (!body.faces.empty()) body.kind = MeshBodyKind::kShell;
    return Finish(std::move(body));
  }

  static std::optional<MeshBody> Finish(MeshBody body) {
    if (body.faces.empty() && body.edges.empty() && body.lines.empty() && body.points.empty()) {
      return std::nullopt;
    }
    if (body.faces.empty() && !body.lines.empty()) body.kind = MeshBodyKind::kWire;
    if (body.faces.empty() && body.lines.empty() && !body.points.empty()) {
      body.kind = MeshBodyKind::kPoints;
    }
    if (body.kind == MeshBodyKind::kWire && !body.style.curve && body.style.surface) {
      body.style.curve = CurveStyle{.colour = body.style.surface->colour};
    }
    return body;
  }

  // `is_body` says that the leaf is the body itself, as a surface set or point set is.
  void AddLeaf(TessNode leaf, bool is_body, MeshBody& body) {
    unsigned kind_number = static_cast<unsigned>(TessGeometry::kNone);
    const HRESULT linked = representation_.GetGeometricLink(leaf, kind_number);
    if (linked == kNodeNotRead) ++faces_not_read_;
    if (Failed(linked)) return;
    const auto kind = static_cast<TessGeometry>(kind_number);
    if (IsFace(kind)) {
      AddFace(leaf, kind, is_body, body);
    } else if (kind == TessGeometry::kEdgeOfFaces) {
      AddEdge(leaf, body);
    } else if (kind == TessGeometry::kLine) {
      AddLine(leaf, body);
    } else if (kind == TessGeometry::kPoints) {
      AddPoints(leaf, body);
    }
  }

  void AddFace(TessNode leaf, TessGeometry kind, bool is_body, MeshBody& body) {
    TessFaceTriangulation triangulation;
    std::optional<MeshFace> face;
    if (!Failed(representation_.GetFaceTriangulation(leaf, triangulation))) {
      face = FaceOf(triangulation);
    }
    if (!face || face->points.empty()) {
      Lost(leaf);
      return;
    }
    face->id = IdOf(leaf);
    face->surface = SurfaceOf(leaf, kind);
    if (!is_body) {
      face->style = SurfaceStyleOf(leaf);
      if (face->style == body.style.surface) face->style.reset();
    }
    faces_.emplace(leaf, static_cast<std::uint32_t>(body.faces.size()));
    body.faces.push_back(std::move(*face));
  }

  std::optional<MeshSurface> SurfaceOf(TessNode leaf, TessGeometry kind) {
    TessTriple location{};
    TessTriple axis{0, 0, 1};
    MeshSurface surface;
    HRESULT result = E_FAIL;
    switch (kind) {
      case TessGeometry::kCylinderFace:
        surface.kind = MeshSurface::Kind::kCylinder;
        result = representation_.GetCylinderData(leaf, location, axis, surface.radius);
        break;
      case TessGeometry::kConeFace:
        surface.kind = MeshSurface::Kind::kCone;
        result = representation_.GetConeData(leaf, location, axis, surface.semi_angle);
        break;
      case TessGeometry::kSphereFace:
        surface.kind = MeshSurface::Kind::kSphere;
        result = representation_.GetSphereData(leaf, location, surface.radius);
        break;
      default:
        result = representation_.GetPlaneData(leaf, location, axis);
        break;
    }
    if (Failed(result)) return std::nullopt;
    surface.location = Vector(location);
    surface.axis = Vector(axis);
    if (!IsFinite(surface.location) || !IsFinite(surface.axis) || !std::isfinite(surface.radius) ||
        !std::isfinite(surface.semi_angle)) {
      return std::nullopt;
    }
    return surface;
  }

  void AddEdge(TessNode leaf, MeshBody& body) {
    TessConnectingEdge connecting;
    if (representation_.GetConnectingEdge(leaf, connecting) == S_OK) {
      pending_edges_.push_back({leaf, connecting.face1, connecting.face2, {}});
      // The arrays last only until the next call: keep the points now.
      if (const auto indexes = IndexesOf(connecting.offsets, connecting.points.size() / 3)) {
        for (const std::uint32_t index : *indexes) {
          pending_edges_.back().points.push_back(PointAt(connecting.points, 3 * index));
        }
        pending_edges_.back().first_side = *indexes;
        return;
      }
      pending_edges_.pop_back();
    }
    std::optional<std::vector<VRNMathPoint>> points = PolylineOf(leaf);
    if (!points) return;
    MeshEdge& edge = body.edges.emplace_back();
    edge.points = std::move(*points);
    edge.id = IdOf(leaf);
  }

  // Connecting edges name faces that may come after them.
  void ResolveConnectingEdges(MeshBody& body) {
    for (PendingEdge& pending : pending_edges_) {
      MeshEdge& edge = body.edges.emplace_back();
      edge.points = std::move(pending.points);
      edge.id = IdOf(pending.node);
      const auto face1 = faces_.find(pending.face1);
      const auto face2 = faces_.find(pending.face2);
      if (face1 == faces_.end() || face2 == faces_.end()) continue;
      std::optional<std::vector<std::uint32_t>> second =
          Match(edge.points, face2->second, body.faces[face2->second]);
      if (!second) continue;
      edge.sides.push_back({face1->second, std::move(pending.first_side)});
      edge.sides.push_back({face2->second, std::move(*second)});
    }
    pending_edges_.clear();
    faces_.clear();
    face_indexes_.clear();
  }

  struct PointHash {
    size_t operator()(const VRNMathPoint& p) const {
      return HashOfPoint(std::array{p.x, p.y, p.z});
    }
  };
  using PointIndexes = std::unordered_map<VRNMathPoint, std::uint32_t, PointHash>;

  // The points of the face that the edge's points are, lowest index first. A big face is indexed
  // once for all its edges.
  std::optional<std::vector<std::uint32_t>> Match(const std::vector<VRNMathPoint>& edge,
                                                  std::uint32_t face_index, const MeshFace& face) {
    constexpr size_t kFewPoints = 16;
    std::vector<std::uint32_t> found;
    if (face.points.size() <= kFewPoints) {
      for (const VRNMathPoint& point : edge) {
        const auto match = std::ranges::find(face.points, point);
        if (match == face.points.end()) return std::nullopt;
        found.push_back(static_cast<std::uint32_t>(match - face.points.begin()));
      }
      return found;
    }
    PointIndexes& indexes = face_indexes_[face_index];
    if (indexes.empty()) {
      for (std::uint32_t i = 0; i < face.points.size(); ++i) indexes.emplace(face.points[i], i);
    }
    for (const VRNMathPoint& point : edge) {
      const auto match = indexes.find(point);
      if (match == indexes.end()) return std::nullopt;
      found.push_back(match->second);
    }
    return found;
  }

  // The points of the leaf's polyline; none, with the leaf told as lost, below two points.
  std::optional<std::vector<VRNMathPoint>> PolylineOf(TessNode leaf) {
    std::span<const float> points;
    unsigned polylines = 0;
    if (Failed(representation_.GetEdgePolyline(leaf, points, polylines)) || points.size() < 6) {
      Lost(leaf);
      return std::nullopt;
    }
    return PointsOf(points);
  }

  void AddLine(TessNode leaf, MeshBody& body) {
    std::optional<std::vector<VRNMathPoint>> points = PolylineOf(leaf);
    if (!points) return;
    MeshLine& line = body.lines.emplace_back();
    line.points = std::move(*points);
    line.id = IdOf(leaf);
    line.style = CurveStyleOf(leaf);
  }

  void AddPoints(TessNode leaf, MeshBody& body) {
    std::span<const float> points;
    if (Failed(representation_.GetPointSet(leaf, points)) || points.empty()) {
      Lost(leaf);
      return;
    }
    const std::vector<VRNMathPoint> read = PointsOf(points);
    if (!std::ranges::all_of(read, [](const VRNMathPoint& p) { return IsFinite(p); })) {
      Lost(leaf);
      return;
    }
    body.points.insert(body.points.end(), read.begin(), read.end());
    if (!body.style.point) body.style.point = PointStyleOf(leaf);
  }

  std::optional<SurfaceStyle> SurfaceStyleOf(TessNode node) {
    unsigned red = 210;
    unsigned green = 210;
    unsigned blue = 255;
    unsigned alpha = kNoAlpha;
    if (Failed(representation_.GetNodeGraphicProperties(node, red, green, blue, alpha)) ||
        alpha > 255) {
      return std::nullopt;
    }
    const auto channel = [](unsigned value) { return std::min(value, 255U) / 255.0; };
    return SurfaceStyle{{channel(red), channel(green), channel(blue)}, 1 - alpha / 255.0};
  }

  std::optional<CurveStyle> CurveStyleOf(TessNode node) {
    std::optional<CurveStyle> style;
    if (const std::optional<SurfaceStyle> colour = SurfaceStyleOf(node)) {
      style.emplace().colour = colour->colour;
    }
    if (CurveStyle escaped = style.value_or(CurveStyle{});
        ReadCurveStyle(escapes_, node, escaped)) {
      style = escaped;
    }
    return style;
  }

  std::optional<PointStyle> PointStyleOf(TessNode node) {
    std::optional<PointStyle> style;
    if (const std::optional<SurfaceStyle> colour = SurfaceStyleOf(node)) {
      style.emplace().colour = colour->colour;
    }
    if (const std::optional<PointMarker> marker = ReadPointMarker(escapes_, node)) {
      (style ? *style : style.emplace()).marker = *marker;
    }
    return style;
  }

  VRNUnicodeString Identifier(TessNode node) {
    VRNUnicodeString identifier;
    representation_.GetNodeIdentifier(node, identifier);
    return identifier;
  }

  // The source's number for the node when it gives one, else one of our own.
  std::int64_t IdOf(TessNode node) {
    unsigned plus = 0;
    if (plus_ && plus_->GetGeometryIdentifier(node, plus) == S_OK && plus != 0) return plus;
    const VRNUnicodeString text = Identifier(node);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size() && number > 0) return number;
    return --own_ids_;
  }

  // Each item left out is said once, by the first reason found: a surface set whose triangles
  // are unsound holds nothing either.
  void Lost(TessNode node) {
    if (said_.insert(node).second) {
      PutMsgPars({origin_, Identifier(node)}, "VRNStepMsg.Imp.MeshItemLost");
    }
  }

  void NotRead(TessNode node) {
    if (said_.insert(node).second) {
      PutMsgPars({origin_, Identifier(node), KindOf(node)}, "VRNStepMsg.Imp.MeshItemNotRead");
    }
  }

  void HoldsNothing(TessNode node) {
    if (said_.insert(node).second) {
      PutMsgPars({origin_, Identifier(node), KindOf(node)}, "VRNStepMsg.Imp.MeshItemEmpty");
    }
  }

  // The source's name for the kind of item, where it gives one.
  VRNUnicodeString KindOf(TessNode node) {
    VRNUnicodeString kind;
    if (auto* values = representation_.QueryInterface<VRNIExchangeValidationProperties>())
      values->GetEntityName(node, kind);
    return kind;
  }
  // An item that a file holds, as the source's name for its kind shows.
  bool IsItemOfFile(TessNode node) { return !KindOf(node).empty(); }

  struct PendingEdge {
    TessNode node;
    TessNode face1;
    TessNode face2;
    std::vector<VRNMathPoint> points;
    std::vector<std::uint32_t> first_side;
  };

  static constexpr size_t kMostNodes = size_t{1} << 21;

  VRNIExchangeTessellatedRepresentation& representation_;
  VRNIExchangeTessellatedRepresentationPlus* plus_;
  VRNIExchangeImplementationEscapeRepresentation* escapes_;
  VRNUnicodeString origin_;
  MeshTree tree_;
  std::unordered_set<TessNode> on_path_;
  std::unordered_set<TessNode> said_;                   // the items said to be left out
  std::unordered_map<TessNode, std::uint32_t> groups_;  // their nodes
  std::vector<int> heights_;  // the levels below each node made; none below a leaf
  std::unordered_map<TessNode, std::optional<std::uint32_t>> leaves_;  // their nodes
  std::unordered_map<TessNode, std::uint32_t> faces_;                  // of the body being read
  std::vector<PendingEdge> pending_edges_;
  size_t faces_not_read_ = 0;  // of the body being read
  std::unordered_map<std::uint32_t, PointIndexes> face_indexes_;
  std::int64_t own_ids_ = 0;
  bool too_many_ = false;
};

class MeshWriter final
    : public Implements<MeshWriter, VRNIExchangeOutputDocument, VRNIExchangeResultDocument> {
 public:
  HRESULT Initialize() override {
    document_ = nullptr;
    return S_OK;
  }
  HRESULT SetConversionOptions(const NamedTexts&) override { return S_OK; }
  HRESULT GetOptionStatus(std::string_view, int& status, VRNUnicodeString&) override {
    status = 0;
    return S_OK;
  }

  // An input without a mesh gives nothing.
  HRESULT Import(const VRNIExchangeInputDocument_var& input) override {
    if (!input) return E_INVALIDARG;
    VRNDXGvp::SetLastMeshProperties({});
    const auto representation =
        input->Representation<VRNIExchangeTessellatedRepresentation>(kTessellatedKind);
    if (!representation) return E_FAIL;
    // A part whose mesh is lost has none to compare, not the one of the part before.
    VRNDXTvp::SetLastTessellatedProperties({});
    VRNUnicodeString origin;
    input->GetDocumentPATH(origin);
    std::shared_ptr<MeshTree> mesh;
    if (SayingHostErrors([&] { mesh = ReadMeasured(*representation, origin); }) != S_OK || !mesh) {
      return E_FAIL;
    }
    VRNDXTvp::SetLastTessellatedProperties(TvpOf(mesh->Measured(MeshScope::kAll)));
    VRNDXGvp::SetLastMeshProperties(GvpOf(mesh->Measured(MeshScope::kAll)));
    document_ = VRNDocumentServices::New(kGraphicType);
    document_->content.annotations = PullAnnotations(*input, *mesh);
    if (document_->content.annotations) VRNDXAnnotationSetVP::SetAffectedMesh(mesh);
    document_->content.mesh = std::move(mesh);
    return S_OK;
  }

  HRESULT SaveAs(const VRNUnicodeString& path) override {
    if (!document_) return E_FAIL;
    return SayingHostErrors([&] { VRNDocumentServices::SaveAs(*document_, path); });
  }
  HRESULT Close() override { return Initialize(); }
  HRESULT SetLogError(VRNIExchangeLogError_var) override { return S_OK; }

  VRNDocument_var GetResultDocument() override { return document_; }

 private:
  // Null for a representation that gives no mesh, and for one that cannot be measured, which the
  // user is told of with the file. The import measures hidden bodies, as it does those of exact
  // geometry.
  static std::shared_ptr<MeshTree> ReadMeasured(
      VRNIExchangeTessellatedRepresentation& representation, const VRNUnicodeString& origin) {
    auto mesh = std::make_shared<MeshTree>(MeshReader(representation, origin).Read());
    if (mesh->IsEmpty()) return nullptr;
    try {
      mesh->Measured(MeshScope::kAll);
    } catch (const TooManyPlacements& error) {
      PutMsgPars({origin, error.what()}, "VRNStepMsg.Imp.MeshNotMeasured");
      return nullptr;
    }
    return mesh;
  }

  VRNDocument_var document_;
};

const Registered<MeshWriter> kMeshWriter({.extends = {VRNString(kGraphicType)},
                                          .creation_name = {}});

}  // namespace

}  // namespace pelorin
