/*
 * Decides which sheets of a group to turn over. The edge uses are first put in the shell's sense,
 * then faces that share an edge are linked, and each connected set is walked from a seed to split
 * it into two sides. The smaller side is contrary, and that verdict is combined with the shell's
 * own reversal.
 */
#include "host/geometry/kernel/shell_orientation.h"

#include <algorithm>

namespace pelorin::geometry {
namespace {

struct Neighbour {
  size_t face = 0;
  bool agrees = true;
};

// Only an edge between exactly two faces says anything.
std::vector<std::vector<Neighbour>> NeighboursOf(const std::vector<std::vector<EdgeUse>>& faces) {
  // The edge comes first so that sorting brings all uses of one edge together.
  struct Side {
    uint64_t edge;
    size_t face;
    bool forward;
    auto operator<=>(const Side&) const = default;
  };
  std::vector<Side> sides;
  for (size_t face = 0; face < faces.size(); ++face) {
    for (const EdgeUse& use : faces[face]) sides.push_back({use.edge, face, use.forward});
  }
  std::sort(sides.begin(), sides.end());
  // A face that uses an edge twice in the same direction counts once.
  sides.erase(std::unique(sides.begin(), sides.end()), sides.end());

  std::vector<std::vector<Neighbour>> neighbours(faces.size());
  for (size_t first = 0, end = 0; first < sides.size(); first = end) {
    while (end < sides.size() && sides[end].edge == sides[first].edge) ++end;
    const Side& a = sides[first];
    const Side& b = sides[end - 1];
    // A seam has both its sides on one face and so links nothing.
    if (end - first != 2 || a.face == b.face) continue;
    neighbours[a.face].push_back({b.face, a.forward != b.forward});
    neighbours[b.face].push_back({a.face, a.forward != b.forward});
  }
  return neighbours;
}

// Neighbours agree when they run along their edge in opposite ways.
std::vector<bool> FindContraryFaces(const std::vector<std::vector<EdgeUse>>& faces) {
  const std::vector<std::vector<Neighbour>> neighbours = NeighboursOf(faces);
  std::vector<bool> contrary(faces.size());
  std::vector<bool> seen(faces.size());
  for (size_t seed = 0; seed < faces.size(); ++seed) {
    if (seen[seed]) continue;
    seen[seed] = true;
    std::vector<size_t> connected{seed};
    size_t against_seed = 0;
    // The list grows while it is walked; a face's side is settled before it is appended.
    for (size_t next = 0; next < connected.size(); ++next) {
      const size_t face = connected[next];
      against_seed += contrary[face] ? 1 : 0;
      for (const Neighbour& neighbour : neighbours[face]) {
        if (seen[neighbour.face]) continue;
        seen[neighbour.face] = true;
        // An agreeing neighbour takes this face's side, a disagreeing one the opposite side.
        contrary[neighbour.face] = contrary[face] == neighbour.agrees;
        connected.push_back(neighbour.face);
      }
    }
    // The seed's side was arbitrary, so the majority decides: with 3 of 5 against the seed, 6 > 5
    // flips all and leaves 2 contrary. A tie keeps the seed's side.
    if (2 * against_seed <= connected.size()) continue;
    for (const size_t face : connected) contrary[face].flip();
  }
  return contrary;
}

}  // namespace

std::vector<bool> FindReversedSheets(const SheetGroup& group,
                                     std::vector<std::vector<EdgeUse>> uses) {
  for (size_t i = 0; i < uses.size(); ++i) {
    for (EdgeUse& use : uses[i]) use.forward = use.forward != group.sheets[i].reversed;
  }
  std::vector<bool> reversed = group.role == ShellRole::kIndependent
                                   ? std::vector<bool>(uses.size())
                                   : FindContraryFaces(uses);
  // The two reasons cancel: a sheet that the shell reverses and that is also contrary stays as it
  // is.
  for (size_t i = 0; i < uses.size(); ++i) reversed[i] = reversed[i] != group.sheets[i].reversed;
  return reversed;
}

}  // namespace pelorin::geometry
