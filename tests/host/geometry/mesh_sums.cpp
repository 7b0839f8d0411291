/*
 * Adds up the mesh of a shape, placed as its mapped items tell. SumUp starts at the roots,
 * AddBodies goes down through the maps multiplying placements, and AddFace takes the triangles;
 * all add to one MeshSums.
 */
#include "mesh_sums.h"

#include <algorithm>

namespace pelorin::geometry {
namespace {

void AddFace(const FaceMesh& face, const VRNMathTransformation& placement, MeshSums& sums) {
  double agreement = 0;
  for (const auto& [i, j, k] : face.triangles) {
    const VRNMathPoint a = face.points.at(i), b = face.points.at(j), c = face.points.at(k);
    // Taken before placement, so a mirroring one makes no fault. A face without triangles stays at
    // 0 and counts as one.
    agreement += Dot(Cross(b - a, c - a), face.normals.at(i));
    const VRNMathVector twice = Cross(placement * b - placement * a, placement * c - placement * a);
    sums.area += Norm(twice) / 2;
    // The signed tetrahedron from the origin to the triangle. A reflection turns its sign, which
    // -6 turns back.
    sums.volume += Dot(placement * a, twice) / (placement.IsReflection() ? -6 : 6);
  }
  sums.triangles += face.triangles.size();
  if (agreement <= 0) ++sums.faults;
}

// Compares positions, since each side's indices count in its own face.
bool SidesCoincide(const BodyMesh& body, const EdgeSide& one, const EdgeSide& other) {
  return std::ranges::equal(one.points, other.points, [&](uint32_t a, uint32_t b) {
    return body.faces.at(one.face).points.at(a) == body.faces.at(other.face).points.at(b);
  });
}

void AddBodies(const Shape& shape, const ShapeMesh& mesh, const std::vector<BodyId>& bodies,
               const VRNMathTransformation& placement, MeshSums& sums) {
  for (const BodyId id : bodies) {
    if (const auto* mapped = std::get_if<MappedItem>(&shape[id].content)) {
      AddBodies(shape, mesh, shape[mapped->map].bodies, placement * PlacementOf(shape, *mapped),
                sums);
    }
    // Mapped items come here too, so mesh.bodies needs an entry for them.
    const BodyMesh& body = mesh.bodies[id.value];
    for (const FaceMesh& face : body.faces) AddFace(face, placement, sums);
    for (const EdgeMesh& edge : body.edges) {
      if (edge.sides.size() == 1) ++sums.free_edges;
      // A single side is compared with itself.
      if (!SidesCoincide(body, edge.sides.front(), edge.sides.back())) ++sums.faults;
    }
    for (const WireMesh& wire : body.wires) {
      for (size_t i = 1; i < wire.points.size(); ++i) {
        sums.length += Distance(placement * wire.points[i - 1], placement * wire.points[i]);
      }
    }
  }
}

}  // namespace

MeshSums SumUp(const Shape& shape, const ShapeMesh& mesh) {
  MeshSums sums;
  AddBodies(shape, mesh, shape.roots, {}, sums);
  return sums;
}

}  // namespace pelorin::geometry
