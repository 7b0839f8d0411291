#pragma once

#include "host/geometry/kernel/meshing.h"

namespace pelorin::geometry {

// Over every placed body.
struct MeshSums {
  double volume = 0;  // negative where the triangles look inwards
  double area = 0;
  double length = 0;  // of the wires
  size_t triangles = 0;
  int free_edges = 0;
  // Faces whose normals are against their triangles, and edges whose sides do not coincide.
  int faults = 0;
};

MeshSums SumUp(const Shape& shape, const ShapeMesh& mesh);

}  // namespace pelorin::geometry
