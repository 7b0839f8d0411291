#pragma once

#include <ShapeBuild_ReShape.hxx>
#include <TopoDS_Face.hxx>
#include <vector>

#include "host/geometry/kernel/boundary.h"

namespace pelorin::geometry {

// What a file says of a face.
struct FaceOutline {
  KernelSurface surface;
  std::vector<Boundary> boundaries;  // with the face on their left, about the kernel's normal
  std::vector<gp_Pnt> lone_vertices;
  bool has_outer_bound = false;
};

// All of a closed or trimmed surface.
TopoDS_Face WholeFace(const KernelSurface& surface, double precision);

// Has the kernel add what it needs and files may lack: parameter curves, seams, edges at poles.
// The result is a face, or several. Edges that are split or replaced are recorded in `repairs`.
TopoDS_Shape RepairedFace(FaceOutline outline, double precision,
                          const Handle(ShapeBuild_ReShape) & repairs);

}  // namespace pelorin::geometry
