// Meshes exact geometry with the kernel.
#pragma once

#include "host/geometry/kernel/shape_mesh.h"
#include "host/geometry/shape.h"

namespace pelorin::geometry {

// Never throws for bad geometry; throws VRNInterrupted when the user asks to stop. The area of the
// mesh is within about 0.5 % of the exact one.
ShapeMesh Mesh(const Shape& shape);

}  // namespace pelorin::geometry
