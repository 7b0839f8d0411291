/*
 * Finds the parameters of points on curves and builds the span between two parameters. ParameterOf
 * prefers an exact end of a bounded curve and projects only when the point is not there.
 * SpanBetween then treats periodic, closed and open curves separately, making a closed curve
 * periodic only when the span has to cross its joint.
 */
#include "host/geometry/kernel/spans.h"

#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <algorithm>
#include <cmath>

#include "host/geometry/kernel/failure.h"

namespace pelorin::geometry {
namespace {

// How far the span gets from its start, roughly.
double ReachOf(const Span& span) {
  // Samples inside the span are needed because the end of a closed one lies at its start and would
  // measure nothing.
  double reach = 0;
  for (const double fraction : {0.2, 0.5, 0.7, 1.0}) {
    reach = std::max(reach, span.At(fraction).Distance(span.At(0)));
  }
  return reach;
}

// Whether the ends meet, as closely as the writers of B-splines manage it.
bool EndsMeet(const Geom_Curve& curve, double precision) {
  constexpr double kRelativeGap = 1e-3;
  if (!IsBounded(curve)) return false;
  const Span whole{&curve, curve.FirstParameter(), curve.LastParameter()};
  const double reach = ReachOf(whole);
  // The first test keeps a curve about as small as the precision from passing as closed. With a
  // reach of 100 and a precision of 0.01, a gap of up to 0.1 is accepted.
  return reach > 2 * precision &&
         whole.At(0).Distance(whole.At(1)) <= std::max(precision, kRelativeGap * reach);
}

Handle(Geom_Curve) MadePeriodic(const Handle(Geom_Curve) & closed) {
  const Handle(Geom_BSplineCurve) spline = GeomConvert::CurveToBSplineCurve(closed);
  // Clamps the ends, so that the first and last poles are the joint.
  spline->Segment(spline->FirstParameter(), spline->LastParameter());
  spline->SetPeriodic();
  return spline;
}

// The result starts within the curve's first period and may end beyond it: with period 360, from
// 350 to 10 gives 350 to 370. Equal parameters give a length of 0, which is read as a full turn.
Span AroundPeriodic(const Handle(Geom_Curve) & curve, double from, double to) {
  constexpr double kRounding = 1e-10;
  const double period = curve->Period();
  const auto reduced = [period](double value) {
    return value - period * std::floor(value / period);
  };
  const double first = curve->FirstParameter() + reduced(from - curve->FirstParameter());
  const double length = reduced(to - from);
  return {curve, first, first + (length < kRounding * period ? period : length)};
}

}  // namespace

bool IsBounded(const Geom_Curve& curve) {
  return !Precision::IsInfinite(curve.FirstParameter()) &&
         !Precision::IsInfinite(curve.LastParameter());
}

double ParameterOf(const Handle(Geom_Curve) & curve, const gp_Pnt& point, bool at_start,
                   double precision) {
  const double end = at_start ? curve->FirstParameter() : curve->LastParameter();
  // A periodic or unbounded curve has no end to snap to, so the distance is made infinite and
  // projection decides.
  const bool has_ends = IsBounded(*curve) && !curve->IsPeriodic();
  const double to_end = has_ends ? curve->Value(end).Distance(point) : Precision::Infinite();
  if (to_end <= precision) return end;

  gp_Pnt nearest;
  double parameter = 0;
  const double gap = ShapeAnalysis_Curve().Project(curve, point, Precision::Confusion(), nearest,
                                                   parameter, /*AdjustToEnds=*/false);
  // A point that is well off the curve, beside its end, stands for that end.
  if (to_end <= 2 * gap) return end;
  if (!std::isfinite(parameter)) throw Unusable("a point cannot be found on its curve");
  // Projection may land outside a bounded curve, so the result is held to its range.
  return has_ends ? std::clamp(parameter, curve->FirstParameter(), curve->LastParameter())
                  : parameter;
}

std::optional<Span> SpanBetween(const Handle(Geom_Curve) & curve, double from, double to,
                                double precision) {
  if (curve->IsPeriodic()) return AroundPeriodic(curve, from, to);
  if (to - from <= Precision::PConfusion() && EndsMeet(*curve, precision)) {
    // On a closed curve over 0 to 1, from 1 to 0.3 becomes 0 to 0.3 and needs no joint, while 0.8
    // to 0.2 still crosses it and becomes 0.8 to 1.2 on the periodic form.
    if (from >= curve->LastParameter()) from = curve->FirstParameter();
    if (to <= curve->FirstParameter()) to = curve->LastParameter();
    if (to - from <= Precision::PConfusion()) return AroundPeriodic(MadePeriodic(curve), from, to);
  }
  const Span span{curve, std::min(from, to), std::max(from, to), to < from};
  if (span.last - span.first <= Precision::PConfusion()) return std::nullopt;
  // Parameters can differ while the curve stays at one point, so the distance in space is tested
  // too.
  if (ReachOf(span) <= Precision::Confusion()) return std::nullopt;
  return span;
}

}  // namespace pelorin::geometry
