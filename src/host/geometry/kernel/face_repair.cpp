/*
 * Turns an outline into a kernel face by making wires on the surface and letting ShapeFix_Face
 * complete them. An outline without wires stands for the whole surface, within its window if it
 * has one. After the first pass MissingPole looks for a boundary that goes round the axis with
 * nothing on its other side; if it finds a pole there, a wire without length is added and the
 * repair runs again.
 */
#include "host/geometry/kernel/face_repair.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <Geom2d_Line.hxx>
#include <Precision.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Wire.hxx>
#include <algorithm>
#include <cmath>

#include "host/geometry/kernel/bounds.h"
#include "host/geometry/kernel/conversions.h"
#include "host/geometry/kernel/failure.h"

namespace pelorin::geometry {
namespace {

// The values of v at which the surface shrinks to a point.
std::vector<double> PolesOf(ShapeAnalysis_Surface& surface,
                            const std::vector<gp_Pnt>& lone_vertices, double precision) {
  Window all;
  surface.Bounds(all.u1, all.u2, all.v1, all.v2);
  std::vector<double> poles{all.v1, all.v2};
  for (const gp_Pnt& vertex : lone_vertices)
    poles.push_back(surface.ValueOfUV(vertex, precision).Y());
  // Compares two points half a turn apart, which coincide only where the surface has shrunk. With
  // a precision of 1e-4 they may be 0.01 apart. The test for infinity comes first, since no point
  // can be computed there.
  std::erase_if(poles, [&](double v) {
    constexpr double kLoose = 100;
    return Precision::IsInfinite(v) || surface.Value(all.u1, v).Distance(surface.Value(
                                           (all.u1 + all.u2) / 2, v)) > kLoose * precision;
  });
  return poles;
}

// An edge without length, from (u, v) once round the pole.
TopoDS_Wire PoleWire(const Handle(Geom_Surface) & surface, double u, double v, double turn) {
  const BRep_Builder builder;
  TopoDS_Edge edge;
  builder.MakeEdge(edge);
  builder.Degenerated(edge, true);
  // The direction is made a unit vector, so only the sign of turn counts here and the range gives
  // the length. From u = 0 with a turn of -2 pi, the line runs down to -2 pi. The edge has no
  // curve in space.
  builder.UpdateEdge(edge, Make<Geom2d_Line>(gp_Pnt2d(u, v), gp_Dir2d(turn, 0)), surface,
                     TopLoc_Location(), Precision::Confusion());
  builder.Range(edge, 0, std::abs(turn));
  const TopoDS_Vertex vertex = MakeVertex(surface->Value(u, v));
  // One vertex serves as both ends, because the whole edge is a single point in space.
  builder.Add(edge, vertex.Oriented(TopAbs_FORWARD));
  builder.Add(edge, vertex.Oriented(TopAbs_REVERSED));
  TopoDS_Wire wire;
  builder.MakeWire(wire);
  builder.Add(wire, edge);
  return wire;
}

// A boundary that goes round the axis has a pole for its other side. The kernel finds that of a
// cone, a sphere or a B-spline, but not that of a revolved or offset surface.
std::optional<TopoDS_Wire> MissingPole(const TopoDS_Face& face, ShapeAnalysis_Surface& surface,
                                       const std::vector<gp_Pnt>& lone_vertices, double precision) {
  if (!surface.Surface()->IsUPeriodic()) return std::nullopt;
  const double period = surface.Surface()->UPeriod();
  const double turn = AdvanceOf(face, face).X();
  // The advance is about 0 for a closed boundary and about a period for one that goes round. Half
  // a period tells them apart despite rounding.
  if (std::abs(turn) < period / 2) return std::nullopt;
  const std::vector<double> poles = PolesOf(surface, lone_vertices, precision);
  if (poles.empty()) return std::nullopt;

  const Window window = WindowOf(face);
  const double middle = (window.v1 + window.v2) / 2;
  // The face lies on the left of its boundary: above it in v when u grows, below when u falls.
  // Pairs compare false before true, so poles on that side come first, and the nearest of them
  // wins.
  const double pole = std::ranges::min(poles, {}, [&](double v) {
    const bool on_the_right = (v > middle) != (turn > 0);
    return std::pair(on_the_right, std::abs(v - middle));
  });
  // Runs back the way the boundary came. If that went from 0 to 2 pi, the pole's edge goes from 2
  // pi to 0, and the two advances cancel.
  return PoleWire(surface.Surface(), turn > 0 ? window.u2 : window.u1, pole,
                  std::copysign(period, -turn));
}

}  // namespace

TopoDS_Face WholeFace(const KernelSurface& surface, double precision) {
  Window window;
  surface.surface->Bounds(window.u1, window.u2, window.v1, window.v2);
  // The surface itself is never trimmed, so its window has to replace the natural bounds. A plane
  // without one is infinite and is refused below.
  if (surface.window) window = *surface.window;
  for (const double limit : {window.u1, window.u2, window.v1, window.v2}) {
    if (Precision::IsInfinite(limit)) throw Unusable("it has no boundary");
  }
  BRepBuilderAPI_MakeFace face(surface.surface, window.u1, window.u2, window.v1, window.v2,
                               precision);
  if (!face.IsDone()) throw Unusable("its trims are outside its surface");
  return face.Face();
}

TopoDS_Shape RepairedFace(FaceOutline outline, double precision,
                          const Handle(ShapeBuild_ReShape) & repairs) {
  constexpr double kLoosestTolerance = 1;
  const auto surface = Make<ShapeAnalysis_Surface>(outline.surface.surface);
  const std::vector<TopoDS_Wire> wires =
      MakeWires(std::move(outline.boundaries), *surface, precision);
  if (wires.empty()) return WholeFace(outline.surface, precision);

  ShapeFix_Face fix;
  // All faces of one builder pass the same record, so an edge split here is also known to be split
  // in its neighbours.
  fix.SetContext(repairs);
  fix.Init(surface, precision);
  fix.SetMinTolerance(Precision::Confusion());
  fix.SetMaxTolerance(kLoosestTolerance);
  // On a sphere or a torus a clockwise loop is a hole, unless it is declared the outer bound.
  if (!outline.has_outer_bound) fix.FixAddNaturalBoundMode() = 1;
  for (const TopoDS_Wire& wire : wires) fix.Add(wire);
  fix.Perform();
  // Has to wait for the first pass, which adds the parameter curves by which the advance is
  // measured.
  if (const auto pole = MissingPole(fix.Face(), *surface, outline.lone_vertices, precision)) {
    // The kernel refuses to add to a shape that is not free. The flag belongs to the data that
    // copies share, so setting it through a copy is enough.
    TopoDS_Face(fix.Face()).Free(true);
    fix.Add(*pole);
    fix.Perform();
  }
  return fix.Result();
}

}  // namespace pelorin::geometry
