#pragma once

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <optional>
#include <vector>

#include "host/geometry/shape.h"

namespace pelorin::geometry {

// Takes a parameter as ISO 10303-42 has it to the kernel's.
struct ParameterMap {
  double scale = 1;
  double offset = 0;

  double operator()(double parameter) const { return scale * parameter + offset; }
};

struct KernelCurve {
  Handle(Geom_Curve) curve;
  std::optional<ParameterMap> parameter = ParameterMap{};  // none for an approximated curve
};

// A stretch of a curve, with first < last.
struct Span {
  Handle(Geom_Curve) curve;
  double first = 0;
  double last = 0;
  bool reversed = false;  // what it stands for runs from last to first

  gp_Pnt At(double fraction) const { return curve->Value(first + fraction * (last - first)); }
};

// In the kernel's parameters, with u1 < u2 and v1 < v2.
struct Window {
  double u1 = 0;
  double u2 = 0;
  double v1 = 0;
  double v2 = 0;
};

struct KernelSurface {
  Handle(Geom_Surface) surface;  // never trimmed: a face's own edges do that
  std::optional<ParameterMap> u = ParameterMap{};
  std::optional<ParameterMap> v = ParameterMap{};
  bool reversed = false;         // the normal is opposite to the kernel's
  std::optional<Window> window;  // of a trimmed surface
};

// The distance below which the points of a shape are the same, within what the kernel can use.
double PrecisionOf(const Shape& shape);

// Makes the kernel's curves and surfaces for one item, checking all that it touches. Each result
// is a new object. Throws Unusable, or the kernel's exceptions.
class GeometryBuilder {
 public:
  explicit GeometryBuilder(const Shape& shape) : shape_(shape), precision_(PrecisionOf(shape)) {}

  KernelCurve Build(CurveId id);
  KernelSurface Build(SurfaceId id);

  // A curve from end to end, a composite one segment by segment. None for an unbounded curve.
  std::vector<Span> Spans(CurveId id);
  // The stretch between the edge's vertices; nothing when it has no length.
  std::optional<Span> SpanOf(const Edge& edge);
  Span SpanOf(const PolyLoop& loop);

 private:
  KernelCurve Convert(const Line& line);
  KernelCurve Convert(const Circle& circle);
  KernelCurve Convert(const Ellipse& ellipse);
  KernelCurve Convert(const Hyperbola& hyperbola);
  KernelCurve Convert(const Parabola& parabola);
  KernelCurve Convert(const Polyline& polyline);
  KernelCurve Convert(const BSplineCurve& spline);
  KernelCurve Convert(const TrimmedCurve& trimmed);
  KernelCurve Convert(const CompositeCurve& composite);
  KernelCurve Convert(const OffsetCurve& offset);
  KernelCurve Convert(const PCurve& pcurve);
  KernelCurve Convert(const SurfaceCurve& curve);

  KernelSurface Convert(const Plane& plane);
  KernelSurface Convert(const Cylinder& cylinder);
  KernelSurface Convert(const Cone& cone);
  KernelSurface Convert(const Sphere& sphere);
  KernelSurface Convert(const Torus& torus);
  KernelSurface Convert(const BSplineSurface& spline);
  KernelSurface Convert(const Extrusion& extrusion);
  KernelSurface Convert(const Revolution& revolution);
  KernelSurface Convert(const OffsetSurface& offset);
  KernelSurface Convert(const TrimmedSurface& trimmed);
  KernelSurface Convert(const CurveBoundedSurface& bounded);

  std::vector<Span> Spans(const CompositeCurve& composite);
  void CountStep();

  const Shape& shape_;
  double precision_;
  size_t steps_ = 0;
};

}  // namespace pelorin::geometry
