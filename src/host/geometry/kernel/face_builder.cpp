/*
 * Builds kernel faces from faces, bounded surfaces and polygons, and traces kernel edges back to
 * the edges of the shape. A face or surface becomes an outline, with its boundaries wound about
 * the kernel's normal, which RepairedFace turns into one face or several. Vertices and edges are
 * kept by id, so that neighbours share them. Repairs are recorded in repairs_, and FacesOf applies
 * them to sheets made earlier, so it should be asked once all faces that share edges are built.
 */
#include "host/geometry/kernel/face_builder.h"

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <algorithm>

#include "host/geometry/kernel/conversions.h"
#include "host/geometry/kernel/face_repair.h"
#include "host/geometry/kernel/failure.h"

namespace pelorin::geometry {
namespace {

// The edges around all of a surface.
std::vector<Span> RimOf(const KernelSurface& surface, double precision) {
  const TopoDS_Face face = WholeFace(surface, precision);
  std::vector<Span> rim;
  for (BRepTools_WireExplorer it(BRepTools::OuterWire(face), face); it.More(); it.Next()) {
    Span span{.reversed = it.Orientation() == TopAbs_REVERSED};
    span.curve = BRep_Tool::Curve(it.Current(), span.first, span.last);
    // The edge at a pole has no curve in space and is dropped; the repair adds it again.
    if (span.curve) rim.push_back(span);
  }
  return rim;
}

}  // namespace

FaceBuilder::FaceBuilder(const Shape& shape)
    : shape_(shape), precision_(PrecisionOf(shape)), repairs_(Make<ShapeBuild_ReShape>()) {}

KernelSheet FaceBuilder::Build(ItemId item) {
  const FaceId face = item.As<Face>();
  return face ? Build(shape_[face]) : Build(item.As<Surface>());
}

// Needs at least one loop with at least one corner, which becomes the origin of the plane. A loop
// that the kernel can make no wire of is left out.
KernelSheet FaceBuilder::Build(const Polygon& polygon) {
  const BRep_Builder builder;
  TopoDS_Face face;
  builder.MakeFace(face,
                   Make<Geom_Plane>(ToPoint(polygon.loops[0][0]), ToDirection(*polygon.normal)),
                   Precision::Confusion());
  for (const std::vector<VRNMathPoint>& loop : polygon.loops) {
    BRepBuilderAPI_MakePolygon wire;
    for (const VRNMathPoint& corner : loop) wire.Add(ToPoint(corner));
    wire.Close();
    if (wire.IsDone()) builder.Add(face, wire.Wire());
  }
  return {face};
}

KernelSheet FaceBuilder::Build(const Face& face) {
  if (!face.surface) throw Unusable("it has no surface");
  FaceOutline outline{GeometryBuilder(shape_).Build(face.surface)};
  // Two reversals cancel: if the face is against its surface and the surface is against the
  // kernel's, the face agrees with the kernel's normal.
  const bool reversed = face.same_sense == outline.surface.reversed;
  for (const FaceBound& bound : face.bounds) {
    const Loop& loop = shape_[bound.loop];
    if (const auto* lone = std::get_if<VertexLoop>(&loop.path)) {
      // Such a bound has no edges to add. Its position is kept as a hint to where the surface may
      // shrink to a pole.
      outline.lone_vertices.push_back(ToPoint(PositionOf(shape_, lone->vertex)));
      continue;
    }
    outline.boundaries.push_back(BoundaryOf(loop));
    // The boundary must run about the kernel's normal. It is turned if exactly one thing speaks
    // for it: a bound used backwards, or a reversed sheet.
    if (bound.orientation == reversed) Reverse(outline.boundaries.back());
    outline.has_outer_bound |= bound.is_outer;
  }
  return {RepairedFace(std::move(outline), precision_, repairs_), reversed};
}

KernelSheet FaceBuilder::Build(SurfaceId id) {
  GeometryBuilder geometry(shape_);
  FaceOutline outline{geometry.Build(id)};
  const bool reversed = outline.surface.reversed;
  if (const auto* bounded = std::get_if<CurveBoundedSurface>(&shape_[id].geometry)) {
    for (const CurveId curve : bounded->boundaries) {
      outline.boundaries.push_back(MakeBoundary(geometry.Spans(curve)));
      if (reversed) Reverse(outline.boundaries.back());
    }
    if (bounded->implicit_outer) {
      // The rim comes from a kernel face and already runs about the kernel's normal, so it is not
      // turned as the file's curves are.
      outline.boundaries.push_back(MakeBoundary(RimOf(outline.surface, precision_)));
    }
  }
  return {RepairedFace(std::move(outline), precision_, repairs_), reversed};
}

Boundary FaceBuilder::BoundaryOf(const Loop& loop) {
  if (const auto* poly_loop = std::get_if<PolyLoop>(&loop.path)) {
    return MakeBoundary({GeometryBuilder(shape_).SpanOf(*poly_loop)});
  }
  Boundary boundary;
  if (const auto* edge_loop = std::get_if<EdgeLoop>(&loop.path)) {
    for (const Oriented<Edge>& use : edge_loop->edges) {
      const std::optional<BoundaryEdge>& edge = EdgeFor(use.item);
      if (!edge) continue;
      // The copy is turned, not the stored edge: the next face that uses the edge must find it
      // forward.
      boundary.push_back(*edge);
      if (!use.IsForward()) boundary.back().edge.Reverse();
    }
  }
  return boundary;
}

// An edge without length is stored as nothing, so it is not worked out again. If SpanOf throws,
// nothing is stored and the next use tries anew.
const std::optional<BoundaryEdge>& FaceBuilder::EdgeFor(EdgeId id) {
  if (const auto known = edges_.find(id); known != edges_.end()) return known->second;
  const Edge& edge = shape_[id];
  std::optional<BoundaryEdge> made;
  if (const std::optional<Span> span = GeometryBuilder(shape_).SpanOf(edge)) {
    // SpanOf has checked the points of both vertices by now. VertexFor reads them without a check,
    // so it must come second.
    made = MakeEdge(*span, VertexFor(edge.start), VertexFor(edge.end));
    sources_[span->curve.get()] = id;
  }
  return edges_[id] = std::move(made);
}

const TopoDS_Vertex& FaceBuilder::VertexFor(VertexId id) {
  TopoDS_Vertex& vertex = vertices_[id];
  if (vertex.IsNull()) vertex = MakeVertex(ToPoint(shape_[shape_[id].point].position));
  return vertex;
}

std::vector<TopoDS_Face> FaceBuilder::FacesOf(const KernelSheet& sheet) const {
  std::vector<TopoDS_Face> faces;
  for (TopExp_Explorer it(repairs_->Apply(sheet.shape), TopAbs_FACE); it.More(); it.Next()) {
    // The orientation is dropped here; a sheet's direction is told by its reversed flag.
    faces.push_back(TopoDS::Face(it.Current().Oriented(TopAbs_FORWARD)));
  }
  return faces;
}

std::vector<EdgeUse> FaceBuilder::UsesOf(const KernelSheet& sheet) const {
  std::vector<EdgeUse> uses;
  for (TopExp_Explorer it(sheet.shape, TopAbs_EDGE); it.More(); it.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
    if (const EdgeId source = SourceOf(edge)) {
      // The direction is taken about the sheet's normal: a forward edge in a reversed sheet counts
      // as backward. An edge split in two gives two uses with the same source, and an added seam
      // gives none.
      uses.push_back({source.value, (edge.Orientation() == TopAbs_FORWARD) != sheet.reversed});
    }
  }
  return uses;
}

EdgeId FaceBuilder::SourceOf(const TopoDS_Edge& edge) const {
  TopLoc_Location location;
  double first = 0;
  double last = 0;
  // This overload hands out the stored curve itself and the location apart. The one without a
  // location may return a moved copy, whose address would not be in the map. An edge without a
  // curve gives null, which is not found either.
  const auto source = sources_.find(BRep_Tool::Curve(edge, location, first, last).get());
  return source == sources_.end() ? EdgeId() : source->second;
}

}  // namespace pelorin::geometry
