// Meshes made by the kernel from exact geometry.
#pragma once

#include "host/document/exact_part.h"
#include "host/document/mesh.h"

namespace pelorin {

// What becomes of the bodies that the part hides, itself or on a hidden layer.
enum class HiddenBodies : std::uint8_t {
  kShown,    // as if nothing were hidden
  kHidden,   // in nodes that are not shown
  kLeftOut,  // those that the part hides itself; those on a hidden layer are still in hidden nodes
};

// A body of the part is one body of the tree, however often mapped items place it; its faces,
// edges, lines and points keep the ids of the items they were made from, and their styles. What
// cannot be meshed is left out. `left_out`, when given, tells whether a body was left out for being
// hidden.
MeshTree MeshOfExactPart(const ExactPart& part, HiddenBodies hidden, bool* left_out = nullptr);

}  // namespace pelorin
