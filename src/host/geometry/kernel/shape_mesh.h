// A mesh of exact geometry: the faces, edges, wires and points of each body.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/geometry/item_id.h"
#include "host/geometry/problem.h"

namespace pelorin::geometry {

struct FaceMesh {
  ItemId item;  // a face, or a surface of a geometric set
  std::vector<VRNMathPoint> points;
  std::vector<VRNMathVector> normals;              // one a point: unit, outward
  std::vector<std::array<uint32_t, 3>> triangles;  // anticlockwise from outside
};

// The polyline of an edge, as points of one of the faces that it bounds.
struct EdgeSide {
  uint32_t face = 0;             // in BodyMesh::faces
  std::vector<uint32_t> points;  // in that face's points
};

struct EdgeMesh {
  ItemId item;
  // One for a free edge, else two (of the same face for a seam), which coincide point by point.
  std::vector<EdgeSide> sides;
};

struct WireMesh {
  ItemId item;  // an edge of a wireframe, or a curve of a geometric set
  std::vector<VRNMathPoint> points;
};

struct PointMesh {
  ItemId item;  // a vertex of a wireframe, or a point of a geometric set
  VRNMathPoint position;
};

struct BodyMesh {
  std::vector<FaceMesh> faces;
  std::vector<EdgeMesh> edges;
  std::vector<WireMesh> wires;
  std::vector<PointMesh> points;
};

struct ShapeMesh {
  // One for each row of Shape::bodies, in the body's own coordinates. That of a mapped item is
  // empty: it shows the meshes of its map's bodies, at PlacementOf.
  std::vector<BodyMesh> bodies;
  // What was lost on reading, or could not be meshed.
  std::vector<Problem> problems;
};

}  // namespace pelorin::geometry
