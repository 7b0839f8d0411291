/*
 * Measures a tree of placed mesh bodies and checks that its indexes, nesting and numbers are
 * sound. MeshTree::Measured runs PlacedSums over a NodeGraph, which supplies the sums of each
 * node's own body, turned but not moved, and the node's children with their placements. Sums holds
 * totals and first moments, which can be added and shifted; only Result divides them into
 * centroids. FindFault demands that children come after their parents, an order that
 * PutParentsFirst makes from a list with children first.
 */
#include "host/document/mesh.h"

#include <algorithm>
#include <unordered_map>

#include "host/base/text.h"
#include "host/document/placed_sums.h"

namespace pelorin {
namespace {

// The first moments, from which the centroids come.
struct Sums {
  MeshMeasures measures;
  // Each moment is a measure times its centroid, so moments of separate pieces simply add up.
  VRNMathVector area_moment;
  VRNMathVector volume_moment;
  VRNMathVector length_moment;

  void Add(const MeshBody& body, const VRNMathTransformation& placement) {
    // Each triangle spans a cone to the origin, whose volume counts as the triangle faces away
    // from it or towards it; a mirror turns every triangle.
    const bool encloses = body.kind == MeshBodyKind::kSolid;
    const double sense = placement.GetMatrix().Determinant() < 0 ? -1 : 1;
    for (const MeshFace& face : body.faces) {
      measures.facets += face.TriangleCount();
      face.ForEachTriangle(
          [&](const VRNMathPoint& a, const VRNMathPoint& b, const VRNMathPoint& c) {
            const VRNMathPoint pa = placement * a;
            const VRNMathPoint pb = placement * b;
            const VRNMathPoint pc = placement * c;
            const double area = Norm(Cross(pb - pa, pc - pa)) / 2;
            measures.area += area;
            area_moment += (pa + pb + pc) * (area / 3);
            for (const VRNMathPoint& p : {pa, pb, pc}) measures.box.Add(p);
            if (encloses) {
              // The triangle (1,0,0), (0,1,0), (0,0,1) gives 1/6, the volume of the corner it cuts
              // off; the corner's other three faces lie in planes through the origin and give 0.
              // Mirrored in x the product is -1/6, and `sense` makes it 1/6 again.
              const double cone = sense * Dot(pa, Cross(pb, pc)) / 6;
              measures.volume += cone;
              // The cone's centroid is the mean of its four corners, one of which is the origin
              // and adds nothing to the sum, hence the division by 4.
              volume_moment += (pa + pb + pc) * (cone / 4);
            }
          });
    }
    // Points bound nothing, so they stay out of the box, as the validation properties have it.
    for (const MeshLine& line : body.lines) AddLine(line.points, placement);
  }

  void AddLine(const std::vector<VRNMathPoint>& points, const VRNMathTransformation& placement) {
    // A single point has no length and stays out of the box too; an empty run has no front to
    // read.
    if (points.size() < 2) return;
    measures.segments += points.size() - 1;
    VRNMathPoint previous = placement * points.front();
    measures.box.Add(previous);
    for (size_t i = 1; i < points.size(); ++i) {
      const VRNMathPoint next = placement * points[i];
      const double length = Distance(previous, next);
      measures.length += length;
      // The length times the midpoint: from x = 0 to x = 4 this adds (0 + 4) * 2 = 8, and 8 / 4
      // gives the midpoint 2.
      length_moment += (previous + next) * (length / 2);
      measures.box.Add(next);
      previous = next;
    }
  }

  // Those of another part of the tree, moved by `shift`.
  void Add(const Sums& other, const VRNMathVector& shift) {
    measures.facets = AddCounts(measures.facets, other.measures.facets);
    measures.segments = AddCounts(measures.segments, other.measures.segments);
    measures.area += other.measures.area;
    measures.volume += other.measures.volume;
    measures.length += other.measures.length;
    // A shift moves the centroid by itself, so the moment grows by shift times measure: area 2 at
    // x = 1 has moment 2; shifted by 3 it has 2 + 3 * 2 = 8, and 8 / 2 = 4.
    area_moment += other.area_moment + shift * other.measures.area;
    volume_moment += other.volume_moment + shift * other.measures.volume;
    length_moment += other.length_moment + shift * other.measures.length;
    // Moving the two corners is exact for a shift, though it would not be for a turn. An empty box
    // has no corners to move.
    if (!other.measures.box.IsEmpty()) {
      measures.box.Add(other.measures.box.min + shift);
      measures.box.Add(other.measures.box.max + shift);
    }
  }

  MeshMeasures Result() const {
    MeshMeasures result = measures;
    if (result.area > 0) result.centroid = area_moment / result.area;
    // A solid whose triangles face inwards has a negative volume and a moment of the same sign, so
    // the quotient still holds; area and length cannot be negative.
    if (result.volume != 0) result.volume_centroid = volume_moment / result.volume;
    if (result.length > 0) result.wire_centroid = length_moment / result.length;
    return result;
  }
};

// The work of measuring a body: its triangles and the points of its lines.
size_t WorkOf(const MeshBody& body) {
  size_t work = 1;
  for (const MeshFace& face : body.faces) work += face.TriangleCount();
  for (const MeshLine& line : body.lines) work += line.points.size();
  return work;
}

// A node's own body, and the children of a node, as far as the scope takes them in. A body that
// several nodes show is measured once for each turn that it stands in.
class NodeGraph {
 public:
  NodeGraph(const MeshTree& tree, MeshScope scope)
      : tree_(tree), scope_(scope), budget_(WorkOfBodies(tree), kTurnedWorkAtLeast) {}

  // The sums are taken about the node's own origin, with no shift, so that nodes which differ only
  // in position share one entry.
  Sums Own(std::uint32_t index, const VRNMath3x3Matrix& turn) {
    const MeshNode& node = tree_.nodes[index];
    if (!Takes(node) || !node.body) return {};
    auto [known, added] = bodies_.try_emplace(TurnedKey{*node.body, turn.GetCoef()});
    if (added) {
      const MeshBody& body = tree_.bodies[*node.body];
      budget_.Spend(WorkOf(body));
      known->second.Add(body, VRNMathTransformation(turn, {}));
    }
    return known->second;
  }
  // Its body, from 1; 0 for none.
  std::uint64_t OwnKey(std::uint32_t index) const {
    const MeshNode& node = tree_.nodes[index];
    // A hidden node gives 0 under the shown scope, just as one without a body does, in step with
    // the empty sums from Own.
    return Takes(node) && node.body ? std::uint64_t{*node.body} + 1 : 0;
  }
  void ForEachChild(std::uint32_t index, const auto& visit) const {
    const MeshNode& node = tree_.nodes[index];
    // Leaving out a node leaves out all that is reached through it, even children that are
    // themselves shown.
    if (!Takes(node)) return;
    for (const std::uint32_t child : node.children) visit(child, tree_.nodes[child].placement);
  }

 private:
  bool Takes(const MeshNode& node) const { return node.shown || scope_ == MeshScope::kAll; }

  static size_t WorkOfBodies(const MeshTree& tree) {
    size_t work = 0;
    for (const MeshBody& body : tree.bodies) work += WorkOf(body);
    return work;
  }

  const MeshTree& tree_;
  MeshScope scope_;
  TurnBudget budget_;
  std::unordered_map<TurnedKey, Sums, TurnedKeyHash> bodies_;
};

bool IsFiniteRun(const std::vector<VRNMathPoint>& points) {
  return std::ranges::all_of(points, [](const VRNMathPoint& p) { return IsFinite(p); });
}

std::optional<std::string> FaultOf(const MeshFace& face) {
  const size_t count = face.points.size();
  const auto in_range = [count](std::uint32_t index) { return index < count; };
  const bool indexes_sound =
      std::ranges::all_of(
          face.triangles,
          [&](const MeshTriangle& t) { return std::ranges::all_of(t, in_range); }) &&
      std::ranges::all_of(face.strips,
                          [&](const MeshRun& r) { return std::ranges::all_of(r, in_range); }) &&
      std::ranges::all_of(face.fans,
                          [&](const MeshRun& r) { return std::ranges::all_of(r, in_range); });
  if (!indexes_sound) return "a face of its mesh names a point that it lacks";
  if (!IsFiniteRun(face.points) || !IsFiniteRun(face.normals)) {
    return "a face of its mesh has a point that is not finite";
  }
  return std::nullopt;
}

std::optional<std::string> FaultOf(const MeshBody& body) {
  for (const MeshFace& face : body.faces) {
    if (auto fault = FaultOf(face)) return fault;
  }
  for (const MeshEdge& edge : body.edges) {
    for (const MeshEdgeSide& side : edge.sides) {
      // The face index is tested first, since the last test reads that face's points. A side must
      // also give one point index for each point of the edge.
      if (side.face >= body.faces.size() || side.points.size() != edge.points.size() ||
          std::ranges::any_of(side.points, [&](std::uint32_t point) {
            return point >= body.faces[side.face].points.size();
          })) {
        return "an edge of its mesh names a face or a point that it lacks";
      }
    }
    if (!IsFiniteRun(edge.points)) return "an edge of its mesh has a point that is not finite";
  }
  for (const MeshLine& line : body.lines) {
    if (!IsFiniteRun(line.points)) return "a line of its mesh has a point that is not finite";
  }
  if (!IsFiniteRun(body.points)) return "a point of its mesh is not finite";
  return std::nullopt;
}

}  // namespace

// A strip or fan of n points holds n - 2 triangles, so 5 points count as 3. Runs of fewer than 3
// count as 0, as the unsigned subtraction would wrap round.
std::uint64_t MeshFace::TriangleCount() const {
  std::uint64_t count = triangles.size();
  for (const auto* runs : {&strips, &fans}) {
    for (const MeshRun& run : *runs) count += run.size() > 2 ? run.size() - 2 : 0;
  }
  return count;
}

const MeshMeasures& MeshTree::Measured(MeshScope scope) const {
  // A tree that hides nothing is measured once for both scopes.
  if (scope == MeshScope::kAll && std::ranges::all_of(nodes, &MeshNode::shown)) {
    scope = MeshScope::kShown;
  }
  std::optional<MeshMeasures>& measures = measures_[static_cast<size_t>(scope)];
  if (!measures) {
    NodeGraph graph(*this, scope);
    PlacedSums<NodeGraph, Sums> placed(graph, nodes.size());
    Sums sums;
    // The roots' sums already stand where their placements put them, so they are added with no
    // shift.
    for (const std::uint32_t root : roots) sums.Add(placed.Of(root, nodes[root].placement), {});
    measures = sums.Result();
  }
  return *measures;
}

MeshMeasures MeshTree::Measure(const MeshBody& body, const VRNMathTransformation& placement) {
  Sums sums;
  sums.Add(body, placement);
  return sums.Result();
}

// Reverses the list and renumbers each index i as last - i. With three nodes, a root 2 with child
// 0 becomes root 0 with child 2. The nodes must stand children first beforehand: a list with
// parents first would be turned the wrong way round.
void MeshTree::PutParentsFirst() {
  if (nodes.empty()) return;
  const auto last = static_cast<std::uint32_t>(nodes.size() - 1);
  std::ranges::reverse(nodes);
  for (MeshNode& node : nodes) {
    for (std::uint32_t& child : node.children) child = last - child;
  }
  for (std::uint32_t& root : roots) root = last - root;
}

std::optional<std::string> MeshTree::FindFault() const {
  const auto is_node = [&](std::uint32_t index) { return index < nodes.size(); };
  if (!std::ranges::all_of(roots, is_node)) return "its mesh names a node that it lacks";
  std::vector<int> depths(nodes.size());
  for (std::uint32_t index = 0; index < nodes.size(); ++index) {
    const MeshNode& node = nodes[index];
    // Children come after their parent, so the tree has no cycle and recursion ends.
    if (!std::ranges::all_of(
            node.children, [&](std::uint32_t child) { return child > index && is_node(child); })) {
      return "its mesh has a malformed tree";
    }
    for (const std::uint32_t child : node.children) {
      // A node with several parents takes the depth of the longest way to it. Since children have
      // higher indexes, the depth of a node is final by the time the loop reaches it.
      depths[child] = std::max(depths[child], depths[index] + 1);
    }
    if (depths[index] > kMaxDepth) return "its mesh is nested too deep";
    if (node.body && *node.body >= bodies.size()) return "its mesh names a body that it lacks";
    if (!node.placement.IsFinite()) return "a placement of its mesh is not finite";
  }
  // Without a root, no node would be reached and the measures would come out empty.
  if (nodes.size() > 0 && roots.empty()) return "its mesh has nodes but no root";
  // Bodies that no node shows are checked as well.
  for (const MeshBody& body : bodies) {
    if (auto fault = FaultOf(body)) return fault;
  }
  return std::nullopt;
}

}  // namespace pelorin
