// A "wvr" document, or any mesh tree, as an input document with a tessellated representation.
#include "host/exchange/mesh_input.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "host/base/registry.h"
#include "host/document/document.h"
#include "host/document/exact_mesh.h"
#include "host/document/mesh.h"

namespace pelorin {
namespace {

// What a node handle stands for.
struct Handle {
  // A kNode handle refers to the tree's nodes and the other kinds to a body or something in it, so
  // the kind must be checked before `body` is used as an index.
  enum class Kind : std::uint8_t { kNode, kBody, kFace, kEdge, kLine, kPoints };
  Kind kind;
  std::uint32_t body = 0;   // or node
  std::uint32_t index = 0;  // in the body's faces, edges or lines
};

void AppendFloats(const VRNMathVector& v, std::vector<float>& floats) {
  floats.push_back(static_cast<float>(v.x));
  floats.push_back(static_cast<float>(v.y));
  floats.push_back(static_cast<float>(v.z));
}

// Three floats to a point, in x, y, z order: two points give six floats, and point 1 starts at
// offset 3.
std::vector<float> FloatsOf(std::span<const VRNMathPoint> points) {
  std::vector<float> floats;
  floats.reserve(3 * points.size());
  for (const VRNMathPoint& point : points) AppendFloats(point, floats);
  return floats;
}

TessTriple TripleOf(const VRNMathVector& v) { return {v.x, v.y, v.z}; }

// Alpha, on this side, is the transparency.
void Channels(const SurfaceStyle& style, unsigned& red, unsigned& green, unsigned& blue,
              unsigned& alpha) {
  red = ByteOf(style.colour.red);
  green = ByteOf(style.colour.green);
  blue = ByteOf(style.colour.blue);
  alpha = ByteOf(style.transparency);
}

// The nodes it gives out are addresses of entries in `handles_`. Most queries turn the address
// back into an entry with Of, then read the tree through its kind and indexes. Queries that return
// arrays fill the shared `buffers_`, so a view from one of them lasts only until the next such
// call on the same object.
class MeshRepresentation final
    : public Implements<MeshRepresentation, VRNIExchangeTessellatedRepresentation,
                        VRNIExchangeTessellatedRepresentationPlus, VRNIExchangeTessellatedPlacement,
                        VRNIExchangeImplementationEscapeRepresentation,
                        VRNIExchangeRepresentation> {
 public:
  // Lays the handles out in a fixed order that the other methods compute positions from: the nodes
  // first, then for each body its own handle, faces, edges, lines and points. With two nodes and
  // one body of three faces and an edge, handles 0 and 1 are nodes, 2 is the body, 3 to 5 are
  // faces and 6 is the edge; `first_of_body_[0]` is 2.
  explicit MeshRepresentation(std::shared_ptr<const MeshTree> tree) : tree_(std::move(tree)) {
    for (std::uint32_t i = 0; i < tree_->nodes.size(); ++i) {
      handles_.push_back({Handle::Kind::kNode, i});
    }
    for (std::uint32_t b = 0; b < tree_->bodies.size(); ++b) {
      const MeshBody& body = tree_->bodies[b];
      first_of_body_.push_back(handles_.size());
      handles_.push_back({Handle::Kind::kBody, b});
      for (std::uint32_t i = 0; i < body.faces.size(); ++i) {
        handles_.push_back({Handle::Kind::kFace, b, i});
      }
      for (std::uint32_t i = 0; i < body.edges.size(); ++i) {
        handles_.push_back({Handle::Kind::kEdge, b, i});
      }
      for (std::uint32_t i = 0; i < body.lines.size(); ++i) {
        handles_.push_back({Handle::Kind::kLine, b, i});
      }
      // All the loose points of a body share one handle, so a body has at most one point leaf, and
      // it comes last.
      if (!body.points.empty()) handles_.push_back({Handle::Kind::kPoints, b});
    }
  }

  HRESULT GetRepresentationType(VRNUnicodeString& kind) override {
    kind = VRNUnicodeString(kTessellatedKind);
    return S_OK;
  }

  HRESULT GetRootNodes(unsigned& count) override {
    count = static_cast<unsigned>(tree_->roots.size());
    return count > 0 ? S_OK : E_FAIL;
  }
  HRESULT GetRootNode(unsigned index, TessNode& node) override {
    // A node's index in the tree is also its place in `handles_`, since nodes are laid out first.
    node = index < tree_->roots.size() ? &handles_[tree_->roots[index]] : nullptr;
    return node ? S_OK : E_FAIL;
  }

  // Answers for any node, not only a root. A face, edge, line or point set succeeds with a count
  // of 0.
  HRESULT GetChildNodesOfRoot(TessNode node, unsigned& count) override {
    count = 0;
    const Handle* handle = Of(node);
    if (!handle) return E_FAIL;
    if (handle->kind == Handle::Kind::kNode) {
      const MeshNode& mesh_node = tree_->nodes[handle->body];
      // A body that the node shows counts as one child, ahead of the child nodes.
      count = static_cast<unsigned>(mesh_node.children.size() + (mesh_node.body ? 1 : 0));
    } else if (handle->kind == Handle::Kind::kBody) {
      count = static_cast<unsigned>(LeafCount(tree_->bodies[handle->body]));
    }
    return S_OK;
  }

  // The numbering must agree with the count from GetChildNodesOfRoot. For a node with a body and
  // two children, index 0 is the body, 1 and 2 are the children, and 3 fails.
  HRESULT GetChildNode(TessNode node, unsigned index, TessNode& child) override {
    child = nullptr;
    const Handle* handle = Of(node);
    if (!handle) return E_FAIL;
    if (handle->kind == Handle::Kind::kNode) {
      const MeshNode& mesh_node = tree_->nodes[handle->body];
      if (mesh_node.body && index == 0) {
        // Each node that shows this body gets the same handle, which lets a reader recognise a
        // shared body by its address.
        child = &handles_[first_of_body_[*mesh_node.body]];
      } else if (const size_t at = index - (mesh_node.body ? 1 : 0);
                 at < mesh_node.children.size()) {
        child = &handles_[mesh_node.children[at]];
      }
    } else if (handle->kind == Handle::Kind::kBody &&
               index < LeafCount(tree_->bodies[handle->body])) {
      // Leaves follow their body's handle directly. With the body at handle 2, child 3 is handle 2
      // + 1 + 3 = 6.
      child = &handles_[first_of_body_[handle->body] + 1 + index];
    }
    return child ? S_OK : E_FAIL;
  }

  HRESULT GetNodeType(TessNode node, unsigned& type) override {
    const Handle* handle = Of(node);
    if (!handle) return E_FAIL;
    switch (handle->kind) {
      case Handle::Kind::kNode:
        type = static_cast<unsigned>(TessNodeType::kGroup);
        break;
      case Handle::Kind::kBody:
        type = static_cast<unsigned>(BodyType(tree_->bodies[handle->body].kind));
        break;
      // Faces, edges, lines and point sets are all plain leaves here; GetGeometricLink tells them
      // apart.
      default:
        type = static_cast<unsigned>(TessNodeType::kLeaf);
        break;
    }
    return S_OK;
  }

  // Groups and bodies have no geometry of their own: for them `kind` is set to kNone and the call
  // fails.
  HRESULT GetGeometricLink(TessNode node, unsigned& kind) override {
    const Handle* handle = Of(node);
    if (!handle) return E_FAIL;
    TessGeometry found = TessGeometry::kNone;
    switch (handle->kind) {
      case Handle::Kind::kFace:
        found = FaceKind(FaceOf(*handle));
        break;
      case Handle::Kind::kEdge:
        found = TessGeometry::kEdgeOfFaces;
        break;
      case Handle::Kind::kLine:
        found = TessGeometry::kLine;
        break;
      case Handle::Kind::kPoints:
        found = TessGeometry::kPoints;
        break;
      default:
        break;
    }
    kind = static_cast<unsigned>(found);
    return found == TessGeometry::kNone ? E_FAIL : S_OK;
  }

  // S_FALSE for a node that does not move what it holds.
  HRESULT GetNodePlacement(TessNode node, VRNMathTransformation& placement) override {
    const Handle* handle = Of(node);
    if (!handle || handle->kind != Handle::Kind::kNode) return E_FAIL;
    // Filled in for S_FALSE too, where it holds the identity.
    placement = tree_->nodes[handle->body].placement;
    return placement.IsIdentity() ? S_FALSE : S_OK;
  }

  HRESULT GetNodePosition(TessNode node, std::array<float, 9>& axes,
                          std::array<float, 3>& origin) override {
    VRNMathTransformation placement;
    const HRESULT result = GetNodePlacement(node, placement);
    // Only a real placement is written out. On S_FALSE or failure `axes` and `origin` keep what
    // the caller put there, so the result has to be checked before they are used.
    if (result == S_OK) ToNodePosition(placement, axes, origin);
    return result;
  }

  HRESULT GetNodeIdentifier(TessNode node, VRNUnicodeString& identifier) override {
    const Handle* handle = Of(node);
    // This call succeeds even for an unknown handle. Unknown handles, groups and point sets get
    // the identifier made of 0, which stands for having no number.
    identifier = Concat(handle ? IdOf(*handle) : 0);
    return S_OK;
  }

  // Fails for a node that has no colour; a face without one has its body's.
  HRESULT GetNodeGraphicProperties(TessNode node, unsigned& red, unsigned& green, unsigned& blue,
                                   unsigned& alpha) override {
    const Handle* handle = Of(node);
    if (!handle) return E_FAIL;
    const std::optional<SurfaceStyle> style = StyleOf(*handle);
    if (!style) return E_FAIL;
    Channels(*style, red, green, blue, alpha);
    return S_OK;
  }

  // Gives the face as flat arrays in which triangles, strips and fans hold offsets into the
  // floats, not point indexes: corner 2 becomes offset 6.
  HRESULT GetFaceTriangulation(TessNode node, TessFaceTriangulation& face) override {
    // Done before the node is checked, so even a failed call ends the arrays given out earlier.
    buffers_ = {};
    face = {};
    const Handle* handle = Of(node);
    if (!handle || handle->kind != Handle::Kind::kFace) return E_FAIL;
    const MeshFace& mesh_face = FaceOf(*handle);
    buffers_.points = FloatsOf(mesh_face.points);
    buffers_.normals = FloatsOf(mesh_face.normals);
    buffers_.triangles.reserve(3 * mesh_face.triangles.size());
    for (const MeshTriangle& triangle : mesh_face.triangles) {
      for (const std::uint32_t corner : triangle) buffers_.triangles.push_back(3 * corner);
    }
    // Joins the runs into one list of offsets with a list of lengths beside it. Runs {0, 1, 2, 3}
    // and {4, 5, 6} give sizes 4, 3 and offsets 0, 3, 6, 9, 12, 15, 18.
    const auto runs = [](const std::vector<MeshRun>& from, std::vector<std::uint32_t>& offsets,
                         std::vector<std::uint32_t>& sizes) {
      for (const MeshRun& run : from) {
        sizes.push_back(static_cast<std::uint32_t>(run.size()));
        for (const std::uint32_t index : run) offsets.push_back(3 * index);
      }
    };
    runs(mesh_face.strips, buffers_.strip_offsets, buffers_.strip_sizes);
    runs(mesh_face.fans, buffers_.fan_offsets, buffers_.fan_sizes);
    // Taken last, when each buffer has its final content.
    face = buffers_.Face();
    return S_OK;
  }

  // Works for any face whose stored surface is a plane, whichever of the flat or general kinds
  // GetGeometricLink reports for it.
  HRESULT GetPlaneData(TessNode node, TessTriple& location, TessTriple& axis) override {
    const MeshSurface* surface = SurfaceOf(node, MeshSurface::Kind::kPlane);
    if (!surface) return E_FAIL;
    location = TripleOf(surface->location);
    axis = TripleOf(surface->axis);
    return S_OK;
  }
  HRESULT GetCylinderData(TessNode node, TessTriple& location, TessTriple& axis,
                          double& radius) override {
    const MeshSurface* surface = SurfaceOf(node, MeshSurface::Kind::kCylinder);
    if (!surface) return E_FAIL;
    location = TripleOf(surface->location);
    axis = TripleOf(surface->axis);
    radius = surface->radius;
    return S_OK;
  }
  // A cone is given by its semi-angle; no radius is returned.
  HRESULT GetConeData(TessNode node, TessTriple& location, TessTriple& axis,
                      double& semi_angle) override {
    const MeshSurface* surface = SurfaceOf(node, MeshSurface::Kind::kCone);
    if (!surface) return E_FAIL;
    location = TripleOf(surface->location);
    axis = TripleOf(surface->axis);
    semi_angle = surface->semi_angle;
    return S_OK;
  }
  HRESULT GetSphereData(TessNode node, TessTriple& centre, double& radius) override {
    const MeshSurface* surface = SurfaceOf(node, MeshSurface::Kind::kSphere);
    if (!surface) return E_FAIL;
    centre = TripleOf(surface->location);
    radius = surface->radius;
    return S_OK;
  }

  // Describes an edge by the two faces it joins and by its points as offsets into the first face's
  // points. The second face is given by its handle alone, so a caller that needs the edge's place
  // on that side has to find it by coordinates.
  HRESULT GetConnectingEdge(TessNode node, TessConnectingEdge& edge) override {
    buffers_ = {};
    const Handle* handle = Of(node);
    if (!handle || handle->kind != Handle::Kind::kEdge) return E_FAIL;
    const MeshEdge& mesh_edge = tree_->bodies[handle->body].edges[handle->index];
    // An edge without exactly two sides cannot be given this way; GetEdgePolyline still gives its
    // points.
    if (mesh_edge.sides.size() != 2) return E_FAIL;
    // The handle of the body's first face. Faces come straight after the body, so a side's face
    // index can be added to it.
    const std::uint32_t first = first_of_body_[handle->body] + 1;
    const MeshEdgeSide& side = mesh_edge.sides[0];
    // `buffers_.triangles` is borrowed to hold the edge's offsets; no triangles are involved.
    // Point 4 of the face becomes offset 12.
    for (const std::uint32_t point : side.points) buffers_.triangles.push_back(3 * point);
    edge = {&handles_[first + side.face], &handles_[first + mesh_edge.sides[1].face],
            FaceFloats(handle->body, side.face), buffers_.triangles};
    return S_OK;
  }

  HRESULT GetEdgePolyline(TessNode node, std::span<const float>& points,
                          unsigned& polylines) override {
    buffers_ = {};
    const Handle* handle = Of(node);
    if (!handle) return E_FAIL;
    const MeshBody& body = tree_->bodies[handle->body];
    if (handle->kind == Handle::Kind::kEdge) {
      // The edge's own stored points, not those of the faces beside it, so this also serves edges
      // that have no sides.
      buffers_.points = FloatsOf(body.edges[handle->index].points);
    } else if (handle->kind == Handle::Kind::kLine) {
      buffers_.points = FloatsOf(body.lines[handle->index].points);
    } else {
      return E_FAIL;
    }
    points = buffers_.points;
    // An edge or line is one unbroken polyline.
    polylines = 1;
    return S_OK;
  }

  HRESULT GetPointSet(TessNode node, std::span<const float>& points) override {
    buffers_ = {};
    const Handle* handle = Of(node);
    if (!handle || handle->kind != Handle::Kind::kPoints) return E_FAIL;
    buffers_.points = FloatsOf(tree_->bodies[handle->body].points);
    points = buffers_.points;
    return S_OK;
  }

  HRESULT GetGeometryIdentifier(TessNode node, unsigned& identifier) override {
    const Handle* handle = Of(node);
    if (!handle) return E_FAIL;
    // The item's own id, which annotations link to; else one from the handle's place.
    const std::int64_t id = IdOf(*handle);
    // An id of 57 is given as it is. Without a usable id, the handle at place 6 gets 2147483648 +
    // 6 = 2147483654. Negative ids and ids above INT32_MAX also take the second way, so the two
    // ranges cannot meet.
    identifier = id > 0 && id <= INT32_MAX
                     ? static_cast<unsigned>(id)
                     : static_cast<unsigned>(handle - handles_.data()) + kOwnIds;
    return S_OK;
  }

  // The same lookup as GetNodeGraphicProperties, but the style is passed on as stored instead of
  // being turned into bytes.
  HRESULT GetNodeSurfaceStyle(TessNode node, SurfaceStyle& style) override {
    const Handle* handle = Of(node);
    const std::optional<SurfaceStyle> own = handle ? StyleOf(*handle) : std::nullopt;
    if (!own) return E_FAIL;
    style = *own;
    return S_OK;
  }

  // The two lists run in parallel and are appended to, not cleared. Each function's signature is
  // simply its name.
  HRESULT GetEscapeFunctions(VRNListValVRNUnicodeString& names,
                             VRNListValVRNUnicodeString& signatures) override {
    for (const std::string_view name :
         {kCurveStyleFunction, kPointStyleFunction, kVisibilityFunction}) {
      names.emplace_back(name);
      signatures.emplace_back(name);
    }
    return S_OK;
  }

  // Only the first argument is looked at, and values are appended to `results`. An unknown name
  // fails, as does a style that the item does not have.
  HRESULT CallEscapeFunction(std::string_view name, std::span<const TessNode> arguments,
                             std::vector<EscapeValue>& results) override {
    const Handle* handle = arguments.empty() ? nullptr : Of(arguments[0]);
    if (!handle) return E_FAIL;
    // Answered before the test for groups below, because it is the one function that applies to
    // them. Only a group can be hidden; everything else reports 1.
    if (name == kVisibilityFunction) {
      const bool shown = handle->kind != Handle::Kind::kNode || tree_->nodes[handle->body].shown;
      results.emplace_back(static_cast<std::uint8_t>(shown));
      return S_OK;
    }
    // For a group `body` is a node index, so it must not reach the lookup in `bodies` that
    // follows.
    if (handle->kind == Handle::Kind::kNode) return E_FAIL;
    const MeshBody& body = tree_->bodies[handle->body];
    if (name == kCurveStyleFunction) {
      // The body's curve style is the default, and a line's own style replaces it as a whole, not
      // field by field.
      std::optional<CurveStyle> style = body.style.curve;
      if (handle->kind == Handle::Kind::kLine && body.lines[handle->index].style) {
        style = body.lines[handle->index].style;
      }
      if (!style) return E_FAIL;
      const LinePattern pattern = PatternOf(style->font);
      // The order is part of the answer: the pattern's bits, its factor, then the width as a
      // float.
      results.insert(results.end(),
                     {pattern.bits, pattern.factor, static_cast<float>(style->width)});
      return S_OK;
    }
    // The marker belongs to the body, so each of its leaves gives the same one.
    if (name == kPointStyleFunction && body.style.point) {
      results.emplace_back(static_cast<std::uint32_t>(body.style.point->marker));
      return S_OK;
    }
    return E_FAIL;
  }

 private:
  // The points of a face that edges refer to, each face converted once; those of one body are kept
  // at a time.
  const std::vector<float>& FaceFloats(std::uint32_t body, std::uint32_t face) {
    // Moving to another body drops the cache and ends the arrays handed out for the previous one.
    // Within a body, adding a face leaves earlier arrays in place, since an unordered_map does not
    // move its elements.
    if (body != edges_body_) {
      face_floats_.clear();
      edges_body_ = body;
    }
    auto known = face_floats_.find(face);
    if (known == face_floats_.end()) {
      known = face_floats_.emplace(face, FloatsOf(tree_->bodies[body].faces[face].points)).first;
    }
    return known->second;
  }

  // Above the instance numbers of any file that we can read.
  static constexpr unsigned kOwnIds = 1U << 31;

  // Must count exactly the handles that the constructor makes after a body; GetChildNode uses it
  // as the bound for its arithmetic.
  static size_t LeafCount(const MeshBody& body) {
    return body.faces.size() + body.edges.size() + body.lines.size() +
           (body.points.empty() ? 0 : 1);
  }

  static TessNodeType BodyType(MeshBodyKind kind) {
    switch (kind) {
      case MeshBodyKind::kShell:
      case MeshBodyKind::kPoints:
        return TessNodeType::kShell;
      case MeshBodyKind::kSurfaceSet:
        return TessNodeType::kSurfaceSet;
      default:
        return TessNodeType::kBody;
    }
  }

  // Curved surfaces are named by their kind. A plane, or a face without a surface, is judged by
  // its normals: a single one for the whole face makes it flat, any other number makes it a
  // general face.
  static TessGeometry FaceKind(const MeshFace& face) {
    if (face.surface) {
      switch (face.surface->kind) {
        case MeshSurface::Kind::kCylinder:
          return TessGeometry::kCylinderFace;
        case MeshSurface::Kind::kCone:
          return TessGeometry::kConeFace;
        case MeshSurface::Kind::kSphere:
          return TessGeometry::kSphereFace;
        // Leaves the switch for the test of the normals, since a plane has no kind of its own in
        // this answer.
        case MeshSurface::Kind::kPlane:
          break;
      }
    }
    return face.normals.size() == 1 ? TessGeometry::kFlatFace : TessGeometry::kFace;
  }

  // Null for anything that is not one of our handles.
  const Handle* Of(TessNode node) const {
    // Tests whether the address lies within the handle array, which also turns away null. This
    // depends on `handles_` keeping its storage after construction.
    const auto* handle = static_cast<const Handle*>(node);
    if (handles_.empty() || handle < handles_.data() ||
        handle >= handles_.data() + handles_.size()) {
      return nullptr;
    }
    return handle;
  }

  // The handle must be of kind kFace; callers check that first.
  const MeshFace& FaceOf(const Handle& handle) const {
    return tree_->bodies[handle.body].faces[handle.index];
  }

  // Null unless the node is a face with a surface of exactly this kind, so asking a cylinder for
  // cone data fails instead of giving the wrong fields.
  const MeshSurface* SurfaceOf(TessNode node, MeshSurface::Kind kind) const {
    const Handle* handle = Of(node);
    if (!handle || handle->kind != Handle::Kind::kFace) return nullptr;
    const std::optional<MeshSurface>& surface = FaceOf(*handle).surface;
    return surface && surface->kind == kind ? &*surface : nullptr;
  }

  std::int64_t IdOf(const Handle& handle) const {
    // Returns before `bodies` is indexed, because a group's `body` is a node index.
    if (handle.kind == Handle::Kind::kNode) return 0;
    const MeshBody& body = tree_->bodies[handle.body];
    switch (handle.kind) {
      case Handle::Kind::kBody:
        return body.id;
      case Handle::Kind::kFace:
        return body.faces[handle.index].id;
      case Handle::Kind::kEdge:
        return body.edges[handle.index].id;
      case Handle::Kind::kLine:
        return body.lines[handle.index].id;
      // A point set has no id of its own.
      default:
        return 0;
    }
  }

  // The first style found wins: the item's own, then the body's surface style, then the body's
  // main colour. A group has only its own and takes nothing from what it holds.
  std::optional<SurfaceStyle> StyleOf(const Handle& handle) const {
    if (handle.kind == Handle::Kind::kNode) return tree_->nodes[handle.body].style;
    const MeshBody& body = tree_->bodies[handle.body];
    std::optional<SurfaceStyle> own;
    if (handle.kind == Handle::Kind::kFace) own = body.faces[handle.index].style;
    if (handle.kind == Handle::Kind::kLine && body.lines[handle.index].style) {
      // Only the colour of a line's style counts here. A line style without one falls through to
      // the body's; width and font are reached through CallEscapeFunction.
      if (const auto colour = body.lines[handle.index].style->colour) own = SurfaceStyle{*colour};
    }
    if (own) return own;
    if (body.style.surface) return body.style.surface;
    if (const std::optional<Colour> colour = body.style.MainColour()) return SurfaceStyle{*colour};
    return std::nullopt;
  }

  // Shared, so the mesh lives as long as this object does. The handles store indexes into it, so
  // it must not change meanwhile.
  std::shared_ptr<const MeshTree> tree_;
  std::vector<Handle> handles_;  // never grows once made, so that nodes stay valid
  // For each body, the place of its handle in `handles_`.
  std::vector<std::uint32_t> first_of_body_;
  TessFaceBuffers buffers_;
  // Kept apart from `buffers_`, so that clearing those for the next edge does not throw away the
  // converted points of a face with many edges.
  std::unordered_map<std::uint32_t, std::vector<float>> face_floats_;
  // Starts at a value that is no body's index, so the first call sets it.
  std::uint32_t edges_body_ = UINT32_MAX;
};

// It shows the document that it extends, or the file that it is given.
class MeshInputDocument final : public Implements<MeshInputDocument, VRNIExchangeInputDocument> {
 public:
  // An empty path means the document that this object extends; any other path is opened as a file.
  // S_FALSE says that the source was reached but has no mesh.
  HRESULT Initialize(const VRNUnicodeString& path) override {
    path_ = path;
    // The old representation shows the previous mesh, so it must go before a new one is chosen.
    representation_ = nullptr;
    if (path.empty()) {
      auto* document = dynamic_cast<VRNDocument*>(Extended());
      mesh_ = document ? document->content.mesh : nullptr;
    } else {
      const auto open = [&] {
        opened_ = VRNDocumentServices::OpenDocument(path);
        mesh_ = opened_->content.mesh;
      };
      if (SayingHostErrors(open) != S_OK) return E_FAIL;
    }
    return mesh_ ? S_OK : S_FALSE;
  }

  HRESULT GetRepresentation(std::string_view kind,
                            VRNIExchangeRepresentation_var& representation) override {
    representation = nullptr;
    // A mesh that is present but empty is refused here, although Initialize accepts it.
    if (kind != kTessellatedKind || !mesh_ || mesh_->IsEmpty()) return E_FAIL;
    // Made on the first request and then shared: callers get the same object, and with it the same
    // short-lived arrays.
    if (!representation_) representation_ = MeshRepresentationOf(mesh_);
    representation = representation_;
    return S_OK;
  }
  HRESULT GetDocumentPATH(VRNUnicodeString& path) override {
    path = path_;
    return S_OK;
  }
  // This call and the next succeed without touching the text, so the caller keeps what it passed
  // in.
  HRESULT GetDocumentURL(VRNUnicodeString&) override { return S_OK; }
  HRESULT GetDocumentDescription(VRNUnicodeString&) override { return S_OK; }
  HRESULT SetLogError(VRNIExchangeLogError_var) override { return S_OK; }
  HRESULT Close() override {
    // The mesh and the path stay, so a later GetRepresentation builds a new representation.
    representation_ = nullptr;
    return S_OK;
  }
  HRESULT SetOption(std::string_view, std::string_view) override { return S_OK; }

 private:
  VRNUnicodeString path_;
  VRNDocument_var opened_;
  std::shared_ptr<const MeshTree> mesh_;
  VRNIExchangeRepresentation_var representation_;
};

// Ties the class to documents of kGraphicType, which GetExchangeTessDocuFromVRNPart depends on
// when it takes an input document from its temporary one.
const Registered<MeshInputDocument> kMeshInput({.extends = {VRNString(kGraphicType)},
                                                .creation_name = {}});

}  // namespace

VRNIExchangeRepresentation_var MeshRepresentationOf(std::shared_ptr<const MeshTree> tree) {
  return New<MeshRepresentation>(std::move(tree));
}

VRNIExchangeInputDocument_var GetExchangeTessDocuFromVRNPart(VRNDocument& document,
                                                             HiddenBodies hidden, bool* left_out) {
  // Set first, so that it holds a definite value whichever way the function returns.
  if (left_out) *left_out = false;
  std::shared_ptr<const MeshTree> mesh = document.content.mesh;
  // The part's own mesh is preferred. Exact geometry is meshed only without one, and only then do
  // `hidden` and `left_out` play a part.
  if (!mesh && document.content.exact) {
    mesh = std::make_shared<MeshTree>(MeshOfExactPart(*document.content.exact, hidden, left_out));
  }
  if (!mesh || mesh->IsEmpty()) return nullptr;
  // MeshInputDocument reads the mesh of the document it extends, so one is made just to carry this
  // mesh; the part itself is not changed.
  const VRNDocument_var temporary = VRNDocumentServices::New(kGraphicType);
  // Has to come before Initialize, which picks up the document's mesh at that moment.
  temporary->content.mesh = std::move(mesh);
  VRNIExchangeInputDocument_var input = temporary.get();
  // The empty path selects the extended document. Anything but S_OK, including S_FALSE for a
  // missing mesh, gives null.
  if (!input || input->Initialize("") != S_OK) return nullptr;
  return input;
}

}  // namespace pelorin
