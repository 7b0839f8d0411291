#pragma once

#include <ShapeBuild_ReShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <unordered_map>
#include <vector>

#include "host/geometry/kernel/boundary.h"
#include "host/geometry/kernel/polygon.h"
#include "host/geometry/kernel/shell_orientation.h"

namespace pelorin::geometry {

struct KernelSheet {
  TopoDS_Shape shape;     // a face, or several where a seam has cut it
  bool reversed = false;  // the sheet's normal is opposite to that of its surface
};

// Makes the kernel's faces, with the seams and parameter curves that it needs. The faces of one
// builder share their edges; builders share nothing, so each can have a thread of its own.
class FaceBuilder {
 public:
  explicit FaceBuilder(const Shape& shape);

  // A face or a bounded surface. Throws Unusable, or the kernel's exceptions.
  KernelSheet Build(ItemId item);
  // The polygon must have a normal.
  static KernelSheet Build(const Polygon& polygon);

  // The faces as they are now: building another may have split their edges.
  std::vector<TopoDS_Face> FacesOf(const KernelSheet& sheet) const;
  std::vector<EdgeUse> UsesOf(const KernelSheet& sheet) const;
  // The edge of the shape that this is, or is a piece of; none for one that the kernel added.
  EdgeId SourceOf(const TopoDS_Edge& edge) const;

 private:
  KernelSheet Build(const Face& face);
  KernelSheet Build(SurfaceId id);
  Boundary BoundaryOf(const Loop& loop);
  const std::optional<BoundaryEdge>& EdgeFor(EdgeId id);
  const TopoDS_Vertex& VertexFor(VertexId id);

  const Shape& shape_;
  double precision_;
  Handle(ShapeBuild_ReShape) repairs_;
  std::unordered_map<ItemId, TopoDS_Vertex> vertices_;
  std::unordered_map<ItemId, std::optional<BoundaryEdge>> edges_;
  // Each edge has a curve of its own, and repairs leave the pieces of an edge on that curve.
  std::unordered_map<const Geom_Curve*, EdgeId> sources_;
};

}  // namespace pelorin::geometry
