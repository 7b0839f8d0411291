// Mends the triangles that the kernel's mesher leaves on a face whose boundary nearly touches
// itself, as where two edges meet at a very small angle: there it may leave out points of an
// edge, which opens a hole, or lay triangles beyond the edge, over the neighbouring face.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace pelorin::geometry {

using Corners = std::array<uint32_t, 3>;   // of a triangle, in the face's point list
using PlanePoint = std::array<double, 2>;  // in the face's parameter plane

// The points of an edge on one face, in the order that they follow its curve.
struct EdgeRun {
  std::vector<uint32_t> nodes;
  // Whether the face's triangles go round the face in the order of the nodes, as the orientation
  // of the edge in the face says. Where most of the triangles along a loop of the boundary say
  // otherwise, every run of that loop is taken the other way; a run in no loop goes the way most
  // of its own triangles do.
  bool forward = true;
};

// Afterwards each segment of the runs is a side of one triangle, which goes round it in the
// direction of its run; a triangle on the far side of a segment is gone, and each gap beside a run
// is filled with triangles between the points around it. The result is whether anything changed.
bool MeetBoundary(std::span<const PlanePoint> nodes, std::span<const EdgeRun> runs,
                  std::vector<Corners>& triangles);

}  // namespace pelorin::geometry
