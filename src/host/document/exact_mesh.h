// Meshes made by the kernel from exact geometry.
#pragma once

#include "host/document/exact_part.h"
#include "host/document/mesh.h"

namespace pelorin {

// A body of the part is one body of the tree, however often mapped items place it; its faces,
// edges, lines and points keep the ids of the items they were made from, and their styles. What
// cannot be meshed is left out.
MeshTree MeshOfExactPart(const ExactPart& part);

}  // namespace pelorin
