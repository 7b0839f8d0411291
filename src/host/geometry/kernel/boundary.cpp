/*
 * Turns spans into kernel edges that share vertices, and joins these into the wires of a face if
 * they fit. MakeEdge widens the vertices' tolerances to cover their distance from the curve, and
 * notes the larger distance in the edge. MakeWires derives one limit from the size of the whole
 * face, puts each loop in order with Chain, and holds gaps, joints and the distance to the surface
 * against that limit.
 */
#include "host/geometry/kernel/boundary.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "host/geometry/kernel/conversions.h"
#include "host/geometry/kernel/failure.h"

namespace pelorin::geometry {
namespace {

// Points along the span, at least one of which each pole of a B-spline has a hand in.
std::vector<gp_Pnt> SamplesOf(const Span& span) {
  std::vector<double> parameters{span.first, span.last};
  for (const double fraction : {0.23, 0.5, 0.77}) {
    parameters.push_back(std::lerp(span.first, span.last, fraction));
  }
  if (const auto spline = Handle(Geom_BSplineCurve)::DownCast(span.curve)) {
    const bool wraps = spline->IsPeriodic();
    // A pole acts on at least one knot interval, so the middle of each is sampled. Knots 0, 1, 2
    // and a span from 0 to 2 give 0, 0.46, 0.5, 1, 1.5, 1.54 and 2.
    for (int i = 1; i < spline->NbKnots(); ++i) {
      double middle = std::midpoint(spline->Knot(i), spline->Knot(i + 1));
      // A span over the seam runs past the last knot: with knots from 0 to 1 and a span from 0.75
      // to 1.25, the middle 0.125 becomes 1.125 and counts.
      if (wraps && middle < span.first) middle += spline->Period();
      if (middle > span.first && middle < span.last) parameters.push_back(middle);
    }
  }
  // LiesOn starts each projection from the one before, so the samples must follow each other along
  // the curve.
  std::ranges::sort(parameters);
  std::vector<gp_Pnt> samples;
  samples.reserve(parameters.size());
  for (const double parameter : parameters) samples.push_back(span.curve->Value(parameter));
  return samples;
}

gp_Pnt StartOf(const BoundaryEdge& edge) {
  return BRep_Tool::Pnt(TopExp::FirstVertex(edge.edge, /*CumOri=*/true));
}

gp_Pnt EndOf(const BoundaryEdge& edge) {
  return BRep_Tool::Pnt(TopExp::LastVertex(edge.edge, /*CumOri=*/true));
}

// The widest gap that is taken for a loose tolerance, and not for damage.
double WidestGap(const std::vector<Boundary>& boundaries) {
  constexpr double kAnyFace = 0.1;
  constexpr double kOfFaceSize = 0.02;
  constexpr double kNoFace = 5;
  constexpr double kLargestFace = 1e8;  // beyond it, rounding outgrows the kernel's tolerances
  VRNMathBox box;
  for (const Boundary& boundary : boundaries) {
    for (const BoundaryEdge& edge : boundary) {
      for (const gp_Pnt& point : SamplesOf(edge.span)) box.Add(FromKernel(point));
    }
  }
  if (!(box.Diagonal() < kLargestFace)) throw Unusable("it is too large");
  // A diagonal of 3 mm gives the least limit, 0.1; 100 mm gives 2; 1000 mm would give 20 and is
  // cut to 5.
  return std::clamp(kOfFaceSize * box.Diagonal(), kAnyFace, kNoFace);
}

// Where each edge of a boundary starts and ends, as it is oriented.
struct Ends {
  gp_Pnt start;
  gp_Pnt end;
};

// Brings the edge from `rest` on that is nearest to the point to that place, starting there. The
// ends are found once, for a loop may list thousands of edges.
void BringNearest(const gp_Pnt& point, Boundary& boundary, std::vector<Ends>& ends, size_t rest) {
  const auto distance = [&point](const Ends& edge) {
    return std::min(point.Distance(edge.start), point.Distance(edge.end));
  };
  const auto nearest = std::ranges::min_element(ends.begin() + static_cast<std::ptrdiff_t>(rest),
                                                ends.end(), {}, distance);
  const auto at = nearest - ends.begin();
  if (point.Distance(nearest->end) < point.Distance(nearest->start)) {
    boundary[at].edge.Reverse();
    std::swap(nearest->start, nearest->end);
  }
  const auto first = static_cast<std::ptrdiff_t>(rest);
  // The edges in between move back one place: with rest 1 and the nearest at 3, A B C D becomes A
  // D B C. Both lists turn alike, as Chain reads them by one index.
  std::rotate(boundary.begin() + first, boundary.begin() + at, boundary.begin() + at + 1);
  std::rotate(ends.begin() + first, nearest, nearest + 1);
}

// Some writers list the edges of a loop out of order, or orient them wrongly.
void Chain(Boundary& boundary, double precision, double widest_gap) {
  std::vector<Ends> ends;
  ends.reserve(boundary.size());
  for (const BoundaryEdge& edge : boundary) ends.push_back({StartOf(edge), EndOf(edge)});
  for (size_t edge = 0; edge < boundary.size(); ++edge) {
    const gp_Pnt end = ends[edge].end;
    const bool is_last = edge + 1 == boundary.size();
    // The last edge is held against the first, which closes the loop, and a lone edge against its
    // own start, so a full circle passes.
    const size_t next = is_last ? 0 : edge + 1;
    // The first edge keeps its place and direction, and the others are fitted to it.
    if (!is_last && end.Distance(ends[next].start) > precision)
      BringNearest(end, boundary, ends, next);
    if (end.Distance(ends[next].start) > widest_gap) throw Unusable("its boundary does not close");
  }
}

bool LiesOn(ShapeAnalysis_Surface& surface, const Span& span, double precision, double widest_gap) {
  std::optional<gp_Pnt2d> previous;
  for (const gp_Pnt& point : SamplesOf(span)) {
    previous = previous ? surface.NextValueOfUV(*previous, point, precision, widest_gap)
                        : surface.ValueOfUV(point, precision);
    if (!(surface.Gap() <= widest_gap)) return false;
  }
  return true;
}

}  // namespace

TopoDS_Vertex MakeVertex(const gp_Pnt& point) {
  TopoDS_Vertex vertex;
  BRep_Builder().MakeVertex(vertex, point, Precision::Confusion());
  return vertex;
}

BoundaryEdge MakeEdge(const Span& span, const TopoDS_Vertex& start, const TopoDS_Vertex& end) {
  constexpr double kMargin = 1.001;
  const BRep_Builder builder;
  BoundaryEdge result{.span = span};
  builder.MakeEdge(result.edge, span.curve, Precision::Confusion());
  const auto attach = [&](const TopoDS_Vertex& vertex, double fraction, TopAbs_Orientation side) {
    const double gap = BRep_Tool::Pnt(vertex).Distance(span.At(fraction));
    result.gap = std::max(result.gap, gap);
    // The vertex is shared, so the wider tolerance also holds for the neighbouring edge.
    builder.UpdateVertex(vertex, kMargin * gap);
    builder.Add(result.edge, vertex.Oriented(side));
  };
  // The kernel expects the forward vertex at the first parameter. A reversed span from P to Q over
  // 0 to 10 has Q at 0 and P at 10; reversing the edge then makes it run from P to Q. That comes
  // last, because adding vertices to a reversed edge would flip their sides.
  attach(span.reversed ? end : start, 0, TopAbs_FORWARD);
  attach(span.reversed ? start : end, 1, TopAbs_REVERSED);
  builder.Range(result.edge, span.first, span.last);
  if (span.reversed) result.edge.Reverse();
  return result;
}

Boundary MakeBoundary(const std::vector<Span>& spans) {
  std::vector<TopoDS_Vertex> starts;
  starts.reserve(spans.size());
  for (const Span& span : spans) starts.push_back(MakeVertex(span.At(span.reversed ? 1 : 0)));
  Boundary boundary;
  for (size_t i = 0; i < spans.size(); ++i) {
    // The remainder leads the last span back to the first vertex: three spans join 0-1, 1-2 and
    // 2-0, and a lone span starts and ends at one vertex.
    boundary.push_back(MakeEdge(spans[i], starts[i], starts[(i + 1) % spans.size()]));
  }
  return boundary;
}

void Reverse(Boundary& boundary) {
  // Order and orientation must turn together to keep the edges head to tail. The spans stay as
  // they are, so afterwards only `edge` tells the direction.
  std::ranges::reverse(boundary);
  for (BoundaryEdge& edge : boundary) edge.edge.Reverse();
}

std::vector<TopoDS_Wire> MakeWires(std::vector<Boundary> boundaries, ShapeAnalysis_Surface& surface,
                                   double precision) {
  const double widest_gap = WidestGap(boundaries);
  const BRep_Builder builder;
  std::vector<TopoDS_Wire> wires;
  for (Boundary& boundary : boundaries) {
    // An empty loop gets no wire, so there may be fewer wires than boundaries.
    if (boundary.empty()) continue;
    Chain(boundary, precision, widest_gap);
    builder.MakeWire(wires.emplace_back());
    for (const BoundaryEdge& edge : boundary) {
      if (!(edge.gap <= widest_gap)) throw Unusable("a vertex is far off the curve of its edge");
      if (!LiesOn(surface, edge.span, precision, widest_gap)) {
        throw Unusable("an edge is far off its surface");
      }
      builder.Add(wires.back(), edge.edge);
    }
  }
  return wires;
}

}  // namespace pelorin::geometry
