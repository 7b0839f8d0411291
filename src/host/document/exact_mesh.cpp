/*
 * Turns the exact geometry of a part into a mesh tree. The constructor has the kernel mesh the
 * whole shape at once and gathers the styles and hidden items by id. Make then walks down from the
 * root bodies: NodeOf follows mapped items and builds the nodes, BodiesOf turns the kernel's mesh
 * of a body into tree bodies, and Surfaces does the faces and edges. Nodes and bodies are
 * remembered by body id, so geometry placed many times is stored once.
 */
#include "host/document/exact_mesh.h"

#include <algorithm>
#include <unordered_map>

#include "host/geometry/kernel/meshing.h"

namespace pelorin {
namespace {

using geometry::BodyId;
using geometry::ItemId;

// Serves for one tree, since Make moves it out. It refers to the part and points at the styles
// inside it, so the part must outlive it.
class TreeMaker {
 public:
  TreeMaker(const ExactPart& part, HiddenBodies hidden)
      : part_(part), meshes_(geometry::Mesh(part.shape)) {
    for (const ItemStyle& styled : part.presentation.styles) styles_[styled.item] = &styled.style;
    if (hidden == HiddenBodies::kShown) return;
    const bool leaves_out = hidden == HiddenBodies::kLeftOut;
    // No entry means shown, false means a node that is not shown, true means no node at all.
    for (const ItemId item : part.presentation.hidden) hidden_[item] = leaves_out;
    for (const ItemCollection& layer : part.presentation.layers) {
      if (!layer.hidden) continue;
      // An entry that the part made itself is kept, so under kLeftOut a body that is also on a
      // hidden layer is still left out.
      for (const ItemId item : layer.items) hidden_.try_emplace(item, false);
    }
  }

  MeshTree Make(bool* left_out) && {
    for (const BodyId root : part_.shape.roots) {
      if (const auto node = NodeOf(root, 0)) tree_.roots.push_back(*node);
    }
    // NodeOf appends children before their parents, the reverse of the order that a mesh tree has.
    tree_.PutParentsFirst();
    if (left_out) *left_out = left_out_;
    return std::move(tree_);
  }

 private:
  // A body that several maps place is one node, which each of them holds. Nodes are made children
  // first.
  std::optional<std::uint32_t> NodeOf(BodyId id, int depth) {
    // The depth limit also ends the recursion when maps place one another in a circle.
    if (depth > MeshTree::kMaxDepth || !part_.shape.bodies.Has(id)) return std::nullopt;
    const auto hidden = hidden_.find(ItemId(id));
    if (hidden != hidden_.end() && hidden->second) {
      left_out_ = true;
      return std::nullopt;
    }
    if (const auto known = nodes_.find(id.value); known != nodes_.end()) {
      // Where it is used again, it must not reach deeper than a tree may.
      const auto& [index, height] = known->second;
      // If the limit were 10, a node with 3 levels below it could be used again at depth 7 but not
      // at depth 8.
      return depth + height <= MeshTree::kMaxDepth ? std::optional(index) : std::nullopt;
    }
    // Built as a local and appended last: the recursion below grows tree_.nodes, which would
    // invalidate a reference into it.
    MeshNode node{.shown = hidden == hidden_.end()};
    int height = 0;
    if (const auto* item = std::get_if<geometry::MappedItem>(&part_.shape[id].content)) {
      node.placement = geometry::PlacementOf(part_.shape, *item);
      if (part_.shape.maps.Has(item->map)) {
        for (const BodyId mapped : part_.shape[item->map].bodies) {
          if (const auto child = NodeOf(mapped, depth + 1)) {
            node.children.push_back(*child);
            // The lookup cannot fail, because NodeOf records a body before it returns a new node
            // for it. A mapped item over a plain body of height 0 gets height 1.
            height = std::max(height, 1 + nodes_.at(mapped.value).second);
          }
        }
      }
    } else {
      // A node holds one body. When a body of the shape gives faces, lines and points, the node
      // takes the faces, and two added child nodes take the lines and the points.
      for (const std::uint32_t body : BodiesOf(id)) {
        if (!node.body) {
          node.body = body;
        } else {
          node.children.push_back(static_cast<std::uint32_t>(tree_.nodes.size()));
          tree_.nodes.push_back({.body = body});
          height = 1;
        }
      }
    }
    tree_.nodes.push_back(std::move(node));
    const auto index = static_cast<std::uint32_t>(tree_.nodes.size() - 1);
    nodes_.emplace(id.value, std::pair{index, height});
    return index;
  }

  // Made once for each body of the shape: its faces, its lines, its points.
  const std::vector<std::uint32_t>& BodiesOf(BodyId id) {
    const auto known = bodies_.find(id.value);
    if (known != bodies_.end()) return known->second;
    // The entry is made before the mesh is looked up, so a body that the kernel gave no mesh has
    // an empty list, and its node carries no body.
    std::vector<std::uint32_t>& made = bodies_[id.value];
    if (id.value >= meshes_.bodies.size()) return made;
    const geometry::BodyMesh& mesh = meshes_.bodies[id.value];
    const std::optional<Style> style = StyleOf(ItemId(id));
    // The tree bodies made from one body of the shape all get its id and, where it has one, its
    // style.
    const auto add = [&](MeshBody body) {
      body.id = ItemId(id).ToInt();
      if (style) body.style = *style;
      made.push_back(static_cast<std::uint32_t>(tree_.bodies.size()));
      tree_.bodies.push_back(std::move(body));
    };
    if (!mesh.faces.empty()) add(Surfaces(id, mesh));
    if (!mesh.wires.empty()) {
      MeshBody wire{.kind = MeshBodyKind::kWire};
      for (const geometry::WireMesh& line : mesh.wires) {
        const std::optional<Style> own = StyleOf(line.item);
        // A line without a style of its own is stored with none, not with a copy of the body's.
        wire.lines.push_back({line.points, own ? own->curve : std::nullopt, line.item.ToInt()});
      }
      add(std::move(wire));
    }
    if (!mesh.points.empty()) {
      MeshBody points{.kind = MeshBodyKind::kPoints};
      for (const geometry::PointMesh& point : mesh.points) points.points.push_back(point.position);
      add(std::move(points));
    }
    return made;
  }

  MeshBody Surfaces(BodyId id, const geometry::BodyMesh& mesh) {
    const bool solid = std::holds_alternative<geometry::Solid>(part_.shape[id].content);
    MeshBody body{.kind = solid ? MeshBodyKind::kSolid : MeshBodyKind::kShell};
    for (const geometry::FaceMesh& face : mesh.faces) {
      // Each kernel face gives exactly one face here, in the same order, so the face numbers in
      // the edge sides also hold for body.faces.
      MeshFace& made = body.faces.emplace_back();
      made.points = face.points;
      made.normals = face.normals;
      made.triangles.assign(face.triangles.begin(), face.triangles.end());
      made.id = face.item.ToInt();
      if (const std::optional<Style> own = StyleOf(face.item)) made.style = own->surface;
    }
    for (const geometry::EdgeMesh& edge : mesh.edges) {
      if (edge.sides.empty() || edge.sides[0].face >= body.faces.size()) continue;
      MeshEdge& made = body.edges.emplace_back();
      made.id = edge.item.ToInt();
      const MeshFace& first = body.faces[edge.sides[0].face];
      // A side lists positions in its face's points; the edge takes its coordinates from the first
      // side.
      for (const std::uint32_t point : edge.sides[0].points) {
        if (point < first.points.size()) made.points.push_back(first.points[point]);
      }
      // Sides are kept only when there are two and no point was dropped, so that the edge's points
      // still match the first side's one for one. If that side lists points 4, 5 and 6 of a face
      // with six points, 6 is dropped and the edge has two points and no sides.
      if (edge.sides.size() == 2 && made.points.size() == edge.sides[0].points.size()) {
        for (const geometry::EdgeSide& side : edge.sides) {
          made.sides.push_back({side.face, side.points});
        }
      }
    }
    return body;
  }

  // Gives a copy, or nothing when the item has no style, which lets callers leave the defaults in
  // place.
  std::optional<Style> StyleOf(ItemId item) const {
    const auto found = styles_.find(item);
    return found == styles_.end() ? std::nullopt : std::optional<Style>(*found->second);
  }

  const ExactPart& part_;
  geometry::ShapeMesh meshes_;
  std::unordered_map<ItemId, const Style*> styles_;
  std::unordered_map<ItemId, bool> hidden_;  // whether the body is left out
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> bodies_;
  // The node of each body of the shape, and the levels below it.
  std::unordered_map<std::uint32_t, std::pair<std::uint32_t, int>> nodes_;
  MeshTree tree_;
  bool left_out_ = false;  // a body, for being hidden
};

}  // namespace

MeshTree MeshOfExactPart(const ExactPart& part, HiddenBodies hidden, bool* left_out) {
  return TreeMaker(part, hidden).Make(left_out);
}

}  // namespace pelorin
