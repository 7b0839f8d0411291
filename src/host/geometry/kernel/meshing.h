// Meshes exact geometry with the kernel.
#pragma once

#include "host/geometry/kernel/shape_mesh.h"
#include "host/geometry/shape.h"

namespace pelorin::geometry {

// Never throws for bad geometry; throws VRNInterrupted when the user asks to stop. The area of the
// mesh is within about 0.5 % of the exact one, and no triangle strays from its surface by more than
// a thousandth of its body's size. Faces that meet along an edge have the same points along it, and
// each of them a triangle on its own side, so that the mesh of a closed shell is closed.
ShapeMesh Mesh(const Shape& shape);

}  // namespace pelorin::geometry
