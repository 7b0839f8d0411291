// Small meshes, built as a host would build them.
#pragma once

#include <memory>
#include <vector>

#include "host/document/mesh.h"

namespace pelorin {

// A unit cube from the origin, as one solid of six faces of two triangles each, on eight shared
// corners; each face has four points of its own. With `edges`, its twelve edges lie between faces.
MeshBody UnitCube(bool edges = false);

// The body, shown once at each placement, each by a node of its own under one root.
std::shared_ptr<MeshTree> Shown(MeshBody body, const std::vector<VRNMathTransformation>& at);

// A chain of `levels` shared nodes, each placing the next at every one of `at`, down to the body:
// the body is shown at(size)^levels times, while the tree has a node for each level and each use.
std::shared_ptr<MeshTree> Nested(MeshBody body, int levels,
                                 const std::vector<VRNMathTransformation>& at);

}  // namespace pelorin
