#pragma once

#include <ShapeAnalysis_Surface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <vector>

#include "host/geometry/kernel/geometry_builder.h"

namespace pelorin::geometry {

struct BoundaryEdge {
  TopoDS_Edge edge;  // oriented the way the boundary runs
  Span span;
  double gap = 0;  // between its vertices and the ends of its curve
};

// One loop of a face.
using Boundary = std::vector<BoundaryEdge>;

TopoDS_Vertex MakeVertex(const gp_Pnt& point);
BoundaryEdge MakeEdge(const Span& span, const TopoDS_Vertex& start, const TopoDS_Vertex& end);
// From spans that follow each other.
Boundary MakeBoundary(const std::vector<Span>& spans);
void Reverse(Boundary& boundary);

// The wires of a face, each with its edges head to tail. Throws Unusable when the edges miss their
// vertices, each other or the surface by more than any tolerance explains: the kernel's repairs
// would turn that into nonsense, or never end.
std::vector<TopoDS_Wire> MakeWires(std::vector<Boundary> boundaries, ShapeAnalysis_Surface& surface,
                                   double precision);

}  // namespace pelorin::geometry
