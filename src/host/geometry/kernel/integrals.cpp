/*
 * Sums amounts and first moments over kernel faces, planar polygons and curve spans. For a face,
 * the edges of each wire are walked in the surface's parameter plane; a sample on an edge becomes
 * a strip across the face, and a sample on a strip becomes a patch that goes into one
 * SheetIntegrals. Polygons feed the same sums from a fan of triangles. Unusable is thrown for an
 * open boundary, too many patches, a clearly negative area or sums that are not finite.
 */
#include "host/geometry/kernel/integrals.h"

#include <BRep_Tool.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <cmath>

#include "host/geometry/kernel/bounds.h"
#include "host/geometry/kernel/conversions.h"
#include "host/geometry/kernel/failure.h"
#include "host/geometry/kernel/quadrature.h"

// The kernel has integrators of its own. This one, on the kernel's faces, gives in one pass what
// they give in two, keeps to the knots, and yields what it takes to tell whether a shell closes.
namespace pelorin::geometry {
namespace {

// `fill` writes the ends of so many intervals into an array of the kernel's.
std::vector<double> Knots(int intervals, auto&& fill) {
  std::vector<double> knots(intervals + 1);
  // The view counts from 1 and writes straight into the vector's memory. Three intervals have four
  // ends, hence one more knot than intervals.
  TColStd_Array1OfReal view(knots.front(), 1, intervals + 1);
  fill(view);
  return knots;
}

// For a curve in two or three dimensions.
Quadrature Along(const auto& curve, double first, double last) {
  // Inside an interval of class CN no derivative jumps, so samples need not span a knot. A period
  // of 0 stands for a curve that does not repeat.
  const auto fill = [&curve](auto& knots) { curve.Intervals(knots, GeomAbs_CN); };
  return Quadrature::Piecewise(Knots(curve.NbIntervals(GeomAbs_CN), fill),
                               curve.IsPeriodic() ? curve.Period() : 0, first, last);
}

Quadrature AlongU(const GeomAdaptor_Surface& surface, const Window& window) {
  if (surface.GetType() == GeomAbs_Plane) return Quadrature::Linear();
  const auto fill = [&surface](auto& knots) { surface.UIntervals(knots, GeomAbs_CN); };
  return Quadrature::Piecewise(Knots(surface.NbUIntervals(GeomAbs_CN), fill),
                               surface.IsUPeriodic() ? surface.UPeriod() : 0, window.u1, window.u2);
}

Quadrature AlongV(const GeomAdaptor_Surface& surface, const Window& window) {
  if (IsRuledAlongV(surface)) return Quadrature::Linear();
  const auto fill = [&surface](auto& knots) { surface.VIntervals(knots, GeomAbs_CN); };
  return Quadrature::Piecewise(Knots(surface.NbVIntervals(GeomAbs_CN), fill),
                               surface.IsVPeriodic() ? surface.VPeriod() : 0, window.v1, window.v2);
}

// Where a step from one value to another passes breaks, as parameters of a step from start to end.
void AddCrossings(const Quadrature& along, double from, double to, double start, double end,
                  std::vector<double>& crossings) {
  constexpr double kMargin = 1e-3;
  for (const double value : along.BreaksBetween(from, to)) {
    // The crossing is interpolated as if the step were straight: from 0 to 4 over parameters 10 to
    // 20, a break at 1 has fraction 0.25 and lands at 12.5. Crossings too near an end are dropped,
    // as the ends are breaks already.
    const double fraction = (value - from) / (to - from);
    if (fraction > kMargin && fraction < 1 - kMargin) {
      crossings.push_back(start + fraction * (end - start));
    }
  }
}

// By Green's theorem: along the boundary, and from each of its points across to one side of the
// window, in whichever parameter is cheaper.
class FaceIntegrator {
 public:
  FaceIntegrator(const TopoDS_Face& face, const VRNMathPoint& origin)
      : face_(face),
        origin_(origin),
        surface_(BRep_Tool::Surface(face)),
        window_(WindowOf(face)),
        along_u_(AlongU(surface_, window_)),
        along_v_(AlongV(surface_, window_)) {}

  SheetIntegrals Run() && {
    for (TopExp_Explorer wire(face_, TopAbs_WIRE); wire.More(); wire.Next()) {
      if (!IsClosed(wire.Current())) throw Unusable("its boundary does not close on its surface");
      for (TopExp_Explorer edge(wire.Current(), TopAbs_EDGE); edge.More(); edge.Next()) {
        AddEdge(TopoDS::Edge(edge.Current()));
      }
    }
    return sums_;
  }

 private:
  bool IsClosed(const TopoDS_Shape& wire) const {
    // Green's theorem needs a path that returns to its start in the parameter plane. A boundary
    // that goes once round a cylinder advances by the whole period, over the half allowed here.
    constexpr double kOfPeriod = 0.5;
    const gp_XY advance = AdvanceOf(wire, face_);
    return (!surface_.IsUPeriodic() || std::abs(advance.X()) < kOfPeriod * surface_.UPeriod()) &&
           (!surface_.IsVPeriodic() || std::abs(advance.Y()) < kOfPeriod * surface_.VPeriod());
  }

  void AddEdge(const TopoDS_Edge& edge) {
    double from = 0;
    double to = 0;
    const Geom2dAdaptor_Curve path(BRep_Tool::CurveOnSurface(edge, face_, from, to));
    const Quadrature along = AlongPath(path, from, to);
    // Swapped after AlongPath has had the range in the curve's own order; the walk then follows
    // the wire.
    if (edge.Orientation() == TopAbs_REVERSED) std::swap(from, to);
    along.Run(from, to, [&](double t, double weight) {
      gp_Pnt2d at;
      gp_Vec2d tangent;
      path.D1(t, at, tangent);
      AddStrip(at, tangent * weight);
    });
  }

  // Breaks at the knots of the path, and where it crosses those of the surface.
  Quadrature AlongPath(const Geom2dAdaptor_Curve& path, double first, double last) const {
    const bool straight = path.GetType() == GeomAbs_Line;
    const Quadrature own = straight ? Quadrature::Linear() : Along(path, first, last);
    std::vector<double> crossings;
    double start = first;
    // Each step starts where the last one stopped, so the knots must come in order, and `last`
    // after them.
    const auto step_to = [&](double end) {
      const gp_Pnt2d a = path.Value(start);
      const gp_Pnt2d b = path.Value(end);
      AddCrossings(along_u_, a.X(), b.X(), start, end, crossings);
      AddCrossings(along_v_, a.Y(), b.Y(), start, end, crossings);
      start = end;
    };
    for (const double knot : own.BreaksBetween(first, last)) step_to(knot);
    step_to(last);
    return own.Refined(std::move(crossings));
  }

  void AddStrip(const gp_Pnt2d& at, const gp_Vec2d& step) {
    // The costs stay the same for the whole face, so its strips all run one way, as they must: the
    // two forms of the theorem cannot be mixed. On a unit square walked counterclockwise, the top
    // edge steps by -1 in u with a strip of length 1, which gives -1 * -1 = 1; the bottom strip is
    // empty, and the sides have no step in u.
    if (along_v_.Cost() <= along_u_.Cost()) {
      if (step.X() == 0) return;
      along_v_.Run(window_.v1, at.Y(),
                   [&](double v, double weight) { AddPatch(at.X(), v, -weight * step.X()); });
    } else if (step.Y() != 0) {
      along_u_.Run(window_.u1, at.X(),
                   [&](double u, double weight) { AddPatch(u, at.Y(), weight * step.Y()); });
    }
  }

  void AddPatch(double u, double v, double weight) {
    constexpr size_t kMostPatches = 10'000'000;
    if (weight == 0) return;
    if (++patches_ > kMostPatches) throw Unusable("it is too intricate");
    gp_Pnt point;
    gp_Vec du;
    gp_Vec dv;
    surface_.D1(u, v, point, du, dv);
    sums_.AddPatch(FromKernel(point) - origin_, FromKernel(du.Crossed(dv)), weight);
  }

  const TopoDS_Face& face_;
  VRNMathPoint origin_;
  GeomAdaptor_Surface surface_;
  // Members are initialised in the order of declaration: surface_ and window_ must stay above the
  // quadratures, which are built from them.
  Window window_;
  Quadrature along_u_;
  Quadrature along_v_;
  SheetIntegrals sums_;
  size_t patches_ = 0;
};

}  // namespace

void SheetIntegrals::AddPatch(const VRNMathVector& r, const VRNMathVector& patch_normal,
                              double weight) {
  const VRNMathVector n = patch_normal * weight;
  // The weight keeps its sign here, where Norm(n) would lose it: strips that take area away must
  // count as negative.
  area.Add({1, r}, Norm(patch_normal) * weight);
  // A thin cone has a third of the volume of its prism, and its centroid at three quarters.
  volume.Add({1, r * 0.75}, Dot(r, n) / 3);
  normal += n;
  // For a unit cube about the origin, the faces at x = 0.5 and x = -0.5 each add 0.5 to the first
  // component: 1 in all, the volume.
  flux += {r.x * n.x, r.y * n.y, r.z * n.z};
}

void SheetIntegrals::Add(const SheetIntegrals& other, bool reversed) {
  const double sign = reversed ? -1 : 1;
  area.Add(other.area);
  volume.Add(other.volume, sign);
  normal += sign * other.normal;
  flux += sign * other.flux;
}

SheetIntegrals Integrate(const TopoDS_Face& face, const VRNMathPoint& origin) {
  constexpr double kRounding = 1e-4;
  const SheetIntegrals sums = FaceIntegrator(face, origin).Run();
  if (!std::isfinite(sums.area.amount) || !IsFinite(sums.volume.moment)) {
    throw Unusable("its area is not finite");
  }
  // A slightly negative area passes as rounding. NaN would pass too, as it compares false, so it
  // is caught above.
  if (sums.area.amount < -kRounding) throw Unusable("its boundary encloses nothing");
  return sums;
}

SheetIntegrals Integrate(const Polygon& polygon, const VRNMathPoint& origin) {
  SheetIntegrals sums;
  if (!polygon.normal) return sums;
  for (const std::vector<VRNMathPoint>& loop : polygon.loops) {
    // A fan from the first corner, with signed areas: triangles outside a concave loop, and loops
    // wound against the normal, subtract. The square (0,0), (1,0), (1,1), (0,1) gives two
    // triangles of 0.5. One sample at the centroid is exact, as the integrands are linear on a
    // plane.
    for (size_t i = 2; i < loop.size(); ++i) {
      const VRNMathVector a = loop[0] - origin, b = loop[i - 1] - origin, c = loop[i] - origin;
      sums.AddPatch((a + b + c) / 3, *polygon.normal,
                    Dot(Cross(b - a, c - a), *polygon.normal) / 2);
    }
  }
  return sums;
}

Mass Integrate(const Span& span) {
  const GeomAdaptor_Curve curve(span.curve);
  Mass length;
  Along(curve, span.first, span.last).Run(span.first, span.last, [&](double t, double weight) {
    gp_Pnt point;
    gp_Vec tangent;
    curve.D1(t, point, tangent);
    length.Add({1, FromKernel(point)}, tangent.Magnitude() * weight);
  });
  if (!IsFinite(length.moment)) throw Unusable("its length is not finite");
  return length;
}

}  // namespace pelorin::geometry
