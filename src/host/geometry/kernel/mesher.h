#pragma once

#include <TopoDS_Face.hxx>
#include <vector>

#include "host/geometry/kernel/geometry_builder.h"

// Runs the kernel's meshers. Their fineness is relative to the size of what they mesh, so the
// number of triangles does not depend on the magnitudes in a file.
namespace pelorin::geometry {

// Leaves a triangulation on each face that can be meshed. The area and the box are of all of them.
void Triangulate(const std::vector<TopoDS_Face>& faces, double area, const VRNMathBox& box);

// Along spans that follow each other.
std::vector<VRNMathPoint> PolylineOf(const std::vector<Span>& spans);

}  // namespace pelorin::geometry
