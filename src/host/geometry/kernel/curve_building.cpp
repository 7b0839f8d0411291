/*
 * Turns the curves of a shape into kernel curves, or into spans, which are stretches of a curve
 * with a flag for direction. Build checks a row and hands it to the Convert for its kind, which
 * comes back to Build or Spans for the curves it rests on; both count their calls in steps_. A
 * parameter map travels with each result, so that a trim by parameter on a later curve can be
 * translated, and it is dropped where a curve is joined or approximated. Edges and loops enter
 * through SpanOf, which finds where the vertices lie on the curve.
 */
#include <Adaptor3d_CurveOnSurface.hxx>
#include <BSplCLib.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAPI.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <GeomLib.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <algorithm>
#include <gp_Pln.hxx>
#include <numbers>

#include "host/geometry/kernel/conversions.h"
#include "host/geometry/kernel/failure.h"
#include "host/geometry/kernel/geometry_builder.h"
#include "host/geometry/kernel/spans.h"
#include "host/geometry/kernel/splines.h"

namespace pelorin::geometry {
namespace {

// The trimmed curve holds a copy of its basis, so reversing it leaves span.curve as it was. The
// direction is then part of the curve itself and the flag is no longer needed.
Handle(Geom_BoundedCurve) Cut(const Span& span) {
  const Handle(Geom_TrimmedCurve) cut = Make<Geom_TrimmedCurve>(span.curve, span.first, span.last);
  if (span.reversed) cut->Reverse();
  return cut;
}

// One B-spline along spans that follow each other.
Handle(Geom_BSplineCurve) Joined(const std::vector<Span>& spans) {
  // Each step copies what has been joined so far.
  constexpr size_t kMostSpans = 2000;
  constexpr double kWidestGap = 0.1;
  if (spans.empty()) throw Unusable("a curve has no ends");
  // The copying makes the cost grow with the square of the count, so the limit is checked before
  // any work is done.
  if (spans.size() > kMostSpans) throw Unusable("a composite curve has too many segments");
  GeomConvert_CompCurveToBSplineCurve joined;
  for (const Span& span : spans) {
    if (!joined.Add(Cut(span), kWidestGap, /*After=*/true, /*WithRatio=*/false)) {
      throw Unusable("the segments of a composite curve do not meet");
    }
  }
  return joined.BSplineCurve();
}

// The parameter is used if there is one, the basis has a map, and either no point is given or the
// parameter is preferred. Otherwise the point decides, even where the parameter is preferred: a
// joined curve has no map to translate it.
double TrimParameter(const KernelCurve& basis, const Trim& trim, TrimPreference master,
                     bool at_start, double precision) {
  const Handle(Geom_Curve)& curve = basis.curve;
  const bool by_parameter =
      trim.parameter && basis.parameter && (!trim.point || master == TrimPreference::kParameter);
  if (by_parameter) {
    const double parameter = (*basis.parameter)(*trim.parameter);
    // A periodic curve can be cut at any parameter. On others the kernel refuses to trim beyond
    // the ends, so a value slightly outside is moved to the nearest end.
    if (curve->IsPeriodic()) return parameter;
    return std::clamp(parameter, curve->FirstParameter(), curve->LastParameter());
  }
  if (!trim.point) throw Unusable("a composite or parameter-space curve is trimmed by parameter");
  return ParameterOf(curve, ToPoint(*trim.point), at_start, precision);
}

// The kernel walks some curves in fixed steps of their parameter, however long its range.
void TameParameter(const Handle(Geom_Curve) & curve) {
  constexpr double kWidestRange = 1000;
  const Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(curve);
  if (!spline || spline->LastParameter() - spline->FirstParameter() <= kWidestRange) return;
  TColStd_Array1OfReal knots = spline->Knots();
  // All knots are scaled alike, so the shape stays the same: 0, 5000, 20000 become 0, 250, 1000.
  // The curve is changed in place, and parameters found on it earlier no longer hold.
  BSplCLib::Reparametrize(0, kWidestRange, knots);
  spline->SetKnots(knots);
}

// Far out on a hyperbola the numbers overflow.
void RequireNearby(const Span& span) {
  for (const double fraction : {0.0, 1.0}) {
    constexpr double kFarthest = 1e13;
    // Written as a negated "less than" so that a NaN, which compares false with everything, is
    // refused too.
    if (!(Norm(FromKernel(span.At(fraction))) < kFarthest))
      throw Unusable("a curve ends too far away");
  }
}

}  // namespace

// A missing, zero or negative uncertainty gives 1e-4. Others are brought into range: 0.5 becomes
// 1e-2 and 1e-9 becomes 1e-6.
double PrecisionOf(const Shape& shape) {
  constexpr double kFinest = 1e-6, kUsual = 1e-4, kCoarsest = 1e-2;
  const double given = shape.uncertainty.value_or(kUsual);
  return given > 0 ? std::clamp(given, kFinest, kCoarsest) : kUsual;
}

// Curves that each use the next twice would take for ever.
void GeometryBuilder::CountStep() {
  constexpr size_t kAllowance = 1000;
  // The count covers the builder's whole life, not one curve. A shape with 50 curves allows 1200
  // steps. It also ends a chain of Build calls that leads back to its own start.
  if (++steps_ > kAllowance + 4 * size_t{shape_.curves.size()}) {
    throw Unusable("its curves use each other too many times");
  }
}

KernelCurve GeometryBuilder::Build(CurveId id) {
  CountStep();
  return std::visit([this](const auto& kind) { return Convert(kind); },
                    Checked(shape_, id).geometry);
}

std::vector<Span> GeometryBuilder::Spans(CurveId id) {
  CountStep();
  // A composite curve is taken apart here, before Build could join it into one spline, so each
  // segment keeps its own curve. Composites within composites come out as one flat list.
  const Curve::Geometry& geometry = Checked(shape_, id).geometry;
  if (const auto* composite = std::get_if<CompositeCurve>(&geometry)) return Spans(*composite);
  const Handle(Geom_Curve) curve = Build(id).curve;
  if (!IsBounded(*curve)) return {};
  return {{curve, curve->FirstParameter(), curve->LastParameter()}};
}

std::vector<Span> GeometryBuilder::Spans(const CompositeCurve& composite) {
  std::vector<Span> all;
  for (const CurveSegment& segment : composite.segments) {
    std::vector<Span> spans = Spans(segment.curve);
    if (spans.empty()) throw Unusable(shape_, segment.curve, "it is a segment without ends");
    // Against its sense a segment is walked from its far end: spans A, B become B, A, each with
    // its flag turned. A span that was already reversed becomes forward again.
    if (!segment.same_sense) {
      std::ranges::reverse(spans);
      for (Span& span : spans) span.reversed = !span.reversed;
    }
    all.insert(all.end(), spans.begin(), spans.end());
  }
  return all;
}

std::optional<Span> GeometryBuilder::SpanOf(const Edge& edge) {
  // The vertices trim the curve; trims of its own say nothing more.
  CurveId id = edge.curve;
  bool forward = edge.same_sense;
  while (true) {
    const Curve::Geometry& geometry = shape_[id].geometry;
    if (const auto* on_surface = std::get_if<SurfaceCurve>(&geometry)) {
      id = on_surface->curve;
    } else if (const auto* trimmed = std::get_if<TrimmedCurve>(&geometry)) {
      id = trimmed->basis;
      // Two opposite senses cancel: an edge against a trimmed curve that itself runs against its
      // basis goes forward along the basis.
      forward = forward == trimmed->sense_agreement;
    } else {
      break;
    }
  }
  const Handle(Geom_Curve) curve = Build(id).curve;
  // Must come before parameter_of is called, since it may rescale the knots. Build has just made
  // this curve, so no other user sees the change.
  TameParameter(curve);
  const auto parameter_of = [&](VertexId vertex, bool at_start) {
    const gp_Pnt point = ToPoint(Checked(shape_, shape_[vertex].point).position);
    return ParameterOf(curve, point, at_start, precision_);
  };
  // The parameters are asked for in the order of the curve, not of the edge: if the edge runs
  // backwards, its end vertex gives the lower one.
  std::optional<Span> span =
      SpanBetween(curve, parameter_of(forward ? edge.start : edge.end, true),
                  parameter_of(forward ? edge.end : edge.start, false), precision_);
  if (!span) return std::nullopt;
  RequireNearby(*span);
  // Keeps the flag of a forward edge and turns that of a backward one. With forward false, a span
  // that is not reversed becomes reversed.
  span->reversed = span->reversed == forward;
  return span;
}

Span GeometryBuilder::SpanOf(const PolyLoop& loop) {
  if (loop.points.size() < 3) throw Unusable("a loop has fewer than three points");
  Polyline closed{loop.points};
  closed.points.push_back(loop.points.front());
  // Each side takes one unit of parameter. Four points become five poles with the first repeated,
  // and the span runs from 0 to 4.
  return {Convert(closed).curve, 0, static_cast<double>(loop.points.size())};
}

KernelCurve GeometryBuilder::Convert(const Line& line) {
  // The kernel measures a line by length along a unit direction, the file in multiples of its
  // vector. With magnitude 5, parameter 2 is 10 for the kernel.
  return {Make<Geom_Line>(ToPoint(line.origin), ToDirection(line.direction)),
          ParameterMap{.scale = line.magnitude}};
}

KernelCurve GeometryBuilder::Convert(const Circle& circle) {
  return {Make<Geom_Circle>(ToAxes(circle.position), circle.radius)};
}

KernelCurve GeometryBuilder::Convert(const Ellipse& ellipse) {
  gp_Ax2 axes = ToAxes(ellipse.position);
  if (ellipse.semi_axis_1 >= ellipse.semi_axis_2) {
    return {Make<Geom_Ellipse>(axes, ellipse.semi_axis_1, ellipse.semi_axis_2)};
  }
  // The kernel wants the longer axis first.
  axes.SetXDirection(gp_Dir(axes.YDirection()));
  // The kernel now counts its angle from the old y axis, a quarter turn further on. The file's
  // angle of pi/2 lies on that axis, and the offset takes it to 0.
  return {Make<Geom_Ellipse>(axes, ellipse.semi_axis_2, ellipse.semi_axis_1),
          ParameterMap{.offset = -std::numbers::pi / 2}};
}

KernelCurve GeometryBuilder::Convert(const Hyperbola& hyperbola) {
  return {Make<Geom_Hyperbola>(ToAxes(hyperbola.position), hyperbola.semi_axis,
                               hyperbola.semi_imaginary_axis)};
}

KernelCurve GeometryBuilder::Convert(const Parabola& parabola) {
  gp_Ax2 axes = ToAxes(parabola.position);
  // Reversing x turns y as well, because the main direction stays. Both terms of the parabola
  // change sign with the focal distance, so this gives the same curve with a positive one.
  if (parabola.focal_distance < 0) axes.SetXDirection(axes.XDirection().Reversed());
  const double focal = std::abs(parabola.focal_distance);
  // The file has F(u² x + 2u y), the kernel U²/(4F) x + U y, and U = 2Fu makes them equal. With F
  // = 3, u = 2 becomes 12, and both give 12 along x and 12 along y.
  return {Make<Geom_Parabola>(axes, focal), ParameterMap{.scale = 2 * focal}};
}

// A spline of degree 1 has its corners at its poles. SpanOf for a loop counts on one unit of
// parameter for each side.
KernelCurve GeometryBuilder::Convert(const Polyline& polyline) {
  BSplineCurve spline{.kind = SplineKind::kQuasiUniform, .basis = {.degree = 1}};
  for (const PointId point : polyline.points) {
    spline.poles.push_back(Checked(shape_, point).position);
  }
  return Convert(spline);
}

KernelCurve GeometryBuilder::Convert(const BSplineCurve& spline) { return {MakeSpline(spline)}; }

KernelCurve GeometryBuilder::Convert(const TrimmedCurve& trimmed) {
  const KernelCurve basis = Build(trimmed.basis);
  const bool forward = trimmed.sense_agreement;
  const auto parameter_of = [&](const Trim& trim, bool at_start) {
    return TrimParameter(basis, trim, trimmed.master, at_start, precision_);
  };
  std::optional<Span> span =
      SpanBetween(basis.curve, parameter_of(forward ? trimmed.start : trimmed.end, true),
                  parameter_of(forward ? trimmed.end : trimmed.start, false), precision_);
  // An edge without length is passed over by its caller, but a curve that others rest on cannot be
  // nothing, so this throws.
  if (!span) throw Unusable("the trims of a curve coincide");
  RequireNearby(*span);
  span->reversed = span->reversed == forward;

  KernelCurve result{Cut(*span), basis.parameter};
  // The trimmed curve's own parameter starts from 0 at its first end, while the scale stays that
  // of the basis. A line of magnitude 5 trimmed from 2 to 6 runs from 10 to 30, and parameter 1 on
  // it becomes 15. The offset is read after Cut, since reversing changes the parameters.
  if (result.parameter) result.parameter->offset = result.curve->FirstParameter();
  return result;
}

KernelCurve GeometryBuilder::Convert(const CompositeCurve& composite) {
  // The joined spline has knots of its own, so no map leads from the file's parameters to it.
  return {Joined(Spans(composite)), std::nullopt};
}

KernelCurve GeometryBuilder::Convert(const OffsetCurve& offset) {
  const KernelCurve basis = Build(offset.basis);
  // The standard goes along reference x tangent, the kernel along tangent x reference.
  const gp_Dir reference = ToDirection(offset.reference.value_or(VRNMathVector{0, 0, 1}));
  // A point of the offset curve has the same parameter as the basis point it is set off from, so
  // the map of the basis still holds.
  return {Make<Geom_OffsetCurve>(basis.curve, -offset.distance, reference), basis.parameter};
}

KernelCurve GeometryBuilder::Convert(const PCurve& pcurve) {
  const KernelSurface surface = Build(pcurve.surface);
  // The flat curve is given in the file's u and v. Without both maps it cannot be placed in the
  // kernel's.
  if (!surface.u || !surface.v)
    throw Unusable(shape_, pcurve.surface, "its parameters are unknown");
  const Handle(Geom_BSplineCurve) flat = Joined(Spans(pcurve.curve));
  for (int i = 1; i <= flat->NbPoles(); ++i) {
    // The maps only scale and shift, so moving the poles moves the whole curve exactly. The spline
    // is fresh from Joined, and changing it touches nothing else.
    flat->SetPole(i, {(*surface.u)(flat->Pole(i).X()), (*surface.v)(flat->Pole(i).Y()), 0});
  }
  Adaptor3d_CurveOnSurface on_surface(Make<Geom2dAdaptor_Curve>(GeomAPI::To2d(flat, gp_Pln())),
                                      Make<GeomAdaptor_Surface>(surface.surface));
  Handle(Geom_Curve) curve;
  double largest_error = 0;
  double mean_error = 0;
  // The kernel approximates the curve in space to within precision_, which is why the result
  // carries no parameter map.
  GeomLib::BuildCurve3d(precision_, on_surface, flat->FirstParameter(), flat->LastParameter(),
                        curve, largest_error, mean_error);
  if (!curve) throw Unusable(shape_, pcurve.curve, "it cannot be laid on its surface");
  return {curve, std::nullopt};
}

KernelCurve GeometryBuilder::Convert(const SurfaceCurve& curve) { return Build(curve.curve); }

}  // namespace pelorin::geometry
