/*
 * Builds small meshes and trees for tests. UnitCube makes one body, with or without edges; Shown
 * places a body several times under one root, and Nested repeats the placements on several levels.
 * Nodes refer to bodies and to each other by index, so the order in which they are added matters.
 */
#include "support/meshes.h"

#include <array>
#include <map>

#include "host/base/text.h"

namespace pelorin {

MeshBody UnitCube(bool edges) {
  // Each face by its corners, anticlockwise from outside; a corner's bits are its x, y and z.
  constexpr std::array<std::array<int, 4>, 6> kFaces{
      {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
  // Corner 6 is binary 110, so x = 0, y = 1 and z = 1.
  const auto corner = [](int bits) {
    return VRNMathPoint{double(bits & 1), double((bits >> 1) & 1), double((bits >> 2) & 1)};
  };
  MeshBody body{.kind = MeshBodyKind::kSolid, .id = 1};
  std::map<std::pair<int, int>, std::vector<MeshEdgeSide>> sides;
  for (std::uint32_t f = 0; f < kFaces.size(); ++f) {
    MeshFace& face = body.faces.emplace_back();
    face.id = 10 + f;
    for (const int bits : kFaces[f]) face.points.push_back(corner(bits));
    face.triangles = {{0, 1, 2}, {0, 2, 3}};
    for (std::uint32_t i = 0; i < 4; ++i) {
      const int a = kFaces[f][i];
      const int b = kFaces[f][(i + 1) % 4];
      // Both faces must list an edge's points in the same direction, from the lower corner to the
      // higher. On face {0, 2, 3, 1} the step from 3 to 1 runs backwards, so its indices are
      // stored as {3, 2}.
      const bool forward = a < b;
      sides[{std::min(a, b), std::max(a, b)}].push_back(
          {f, forward ? std::vector{i, (i + 1) % 4} : std::vector{(i + 1) % 4, i}});
    }
  }
  if (!edges) return body;
  for (auto& [ends, two] : sides) {
    MeshEdge& edge = body.edges.emplace_back();
    // The new edge is already counted, so the ids start at 101.
    edge.id = 100 + static_cast<std::int64_t>(body.edges.size());
    edge.points = {corner(ends.first), corner(ends.second)};
    edge.sides = std::move(two);
  }
  return body;
}

std::shared_ptr<MeshTree> Shown(MeshBody body, const std::vector<VRNMathTransformation>& at) {
  auto tree = std::make_shared<MeshTree>();
  tree->bodies.push_back(std::move(body));
  tree->nodes.emplace_back();
  tree->roots = {0};
  for (const VRNMathTransformation& placement : at) {
    tree->nodes[0].children.push_back(static_cast<std::uint32_t>(tree->nodes.size()));
    tree->nodes.push_back({.placement = placement, .body = 0});
  }
  return tree;
}

std::shared_ptr<MeshTree> Nested(MeshBody body, int levels,
                                 const std::vector<VRNMathTransformation>& at) {
  auto tree = std::make_shared<MeshTree>();
  tree->bodies.push_back(std::move(body));
  tree->roots = {0};
  for (int level = 0; level < levels; ++level) {
    // Each level takes one node and one for each placement, so the next level's index is known
    // before it exists. With two placements, level 0 is node 0, its uses are 1 and 2, and both
    // point to node 3. Two such levels need 7 nodes and show the body 4 times.
    const auto next = static_cast<std::uint32_t>(tree->nodes.size() + 1 + at.size());
    const auto first_use = static_cast<std::uint32_t>(tree->nodes.size() + 1);
    // This reference is used only until the next push_back, which may move the nodes.
    MeshNode& node = tree->nodes.emplace_back(MeshNode{.name = Concat("level", level)});
    for (std::uint32_t use = 0; use < at.size(); ++use) node.children.push_back(first_use + use);
    for (const VRNMathTransformation& placement : at) {
      tree->nodes.push_back({.placement = placement, .children = {next}});
    }
  }
  tree->nodes.push_back({.name = "body", .body = 0});
  return tree;
}

}  // namespace pelorin
