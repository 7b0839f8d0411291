#pragma once

#include <TopoDS_Face.hxx>
#include <map>
#include <vector>

#include "host/geometry/kernel/face_builder.h"
#include "host/geometry/kernel/shape_mesh.h"

// Reads what the kernel's mesher has left on faces and edges.
namespace pelorin::geometry {

bool HasTriangles(const TopoDS_Face& face);
// How far the triangles that AppendTriangles gives stray from the face's surface, found where a
// triangle on a surface that curves evenly strays most: at the middles of its sides and at its
// centre. A stray within `within` may be told as less than it is.
double StrayOf(const TopoDS_Face& face, double within);
// They look the way that the face's surface does.
void AppendTriangles(const TopoDS_Face& face, FaceMesh& mesh);

class EdgeCollector {
 public:
  explicit EdgeCollector(const FaceBuilder& builder) : builder_(builder) {}

  // The points of the face start at `first_point` in the mesh of that index.
  void Add(const TopoDS_Face& face, size_t mesh_index, size_t first_point);
  void AppendTo(std::vector<EdgeMesh>& edges) &&;

 private:
  const FaceBuilder& builder_;
  // An edge is in pieces where a seam has cut it. They are keyed by where they start on its curve.
  std::map<std::pair<EdgeId, double>, std::vector<EdgeSide>> pieces_;
};

}  // namespace pelorin::geometry
