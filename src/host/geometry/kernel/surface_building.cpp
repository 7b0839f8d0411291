/*
 * Converts each kind of stored surface to a kernel surface, along with the maps that take stored
 * parameters to the kernel's. Build dispatches on the kind, and surfaces that rest on a curve or
 * another surface build that first, then adjust its maps, window or reversed flag. Those must stay
 * in step with the geometry, since a later trim reads its limits through the maps.
 */
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeCustom_Surface.hxx>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/geometry/kernel/conversions.h"
#include "host/geometry/kernel/failure.h"
#include "host/geometry/kernel/geometry_builder.h"
#include "host/geometry/kernel/splines.h"

namespace pelorin::geometry {
namespace {

using std::numbers::pi;

// One sheet of a torus that crosses its axis: the arc between the crossings, revolved. The centre
// of the arc is on the far side of the axis, and its major radius negative, for the inner sheet.
Handle(Geom_Surface) TorusSheet(const gp_Ax2& axes, double major_radius, double minor_radius) {
  const gp_Pnt centre = axes.Location().Translated(gp_Vec(axes.XDirection()) * major_radius);
  const auto circle = Make<Geom_Circle>(
      gp_Ax2(centre, axes.YDirection().Reversed(), axes.XDirection()), minor_radius);
  // The circle meets the axis where major + minor * cos(t) = 0. For radii 1 and 2 that is t = 120
  // degrees, so the arc runs from 240 to 480.
  const double crossing = std::acos(-major_radius / minor_radius);
  // The arc is centred on 2 pi so that its range is one rising interval. Without adjustment the
  // parameters stay there, and the v offsets in the conversion of a torus count on it.
  const auto arc = Make<Geom_TrimmedCurve>(circle, 2 * pi - crossing, 2 * pi + crossing, true,
                                           /*theAdjustPeriodic=*/false);
  return Make<Geom_SurfaceOfRevolution>(arc, axes.Axis());
}

// One direction of a trimmed surface.
struct Interval {
  double low = 0;
  double high = 0;
  // Takes a parameter of the trimmed surface, which is 0 at the from end, to one of the basis
  // surface.
  ParameterMap from_trimmed;
};

Interval Trimmed(const std::optional<ParameterMap>& map, double from, double to, bool sense,
                 double period) {
  if (!map) throw Unusable("a surface with unknown parameters is trimmed by them");
  const double start = (*map)(from);
  const double end = (*map)(to);
  const double scale = sense ? map->scale : -map->scale;
  double length = std::abs(end - start);
  bool rising = end > start;
  if (period > 0) {
    // The order of the ends disagrees with the sense, so the stretch goes the other way round the
    // period: with period 360, scale 1 and from 300 to 60, the length is 360 - 240 = 120 and the
    // interval 300 to 420.
    if (rising != (scale > 0)) length = period - std::fmod(length, period);
    length = std::min(length, period);
    rising = scale > 0;
  }
  // When the parameter falls, start is the upper end; the negative scale leads down from it.
  const double low = rising ? start : start - length;
  return {low, low + length, {scale, start}};
}

}  // namespace

KernelSurface GeometryBuilder::Build(SurfaceId id) {
  CountStep();
  return std::visit([this](const auto& kind) { return Convert(kind); },
                    Checked(shape_, id).geometry);
}

KernelSurface GeometryBuilder::Convert(const Plane& plane) {
  return {Make<Geom_Plane>(ToAxes(plane.position))};
}

KernelSurface GeometryBuilder::Convert(const Cylinder& cylinder) {
  return {Make<Geom_CylindricalSurface>(ToAxes(cylinder.position), cylinder.radius)};
}

// The standard's v runs along the axis, the kernel's along the cone.
KernelSurface GeometryBuilder::Convert(const Cone& cone) {
  // At a semi-angle of 60 degrees the cosine is 0.5, so a height of 1 along the axis is 2 along
  // the cone.
  return {.surface = Make<Geom_ConicalSurface>(ToAxes(cone.position), cone.semi_angle, cone.radius),
          .v = ParameterMap{.scale = 1 / std::cos(cone.semi_angle)}};
}

KernelSurface GeometryBuilder::Convert(const Sphere& sphere) {
  return {Make<Geom_SphericalSurface>(ToAxes(sphere.position), sphere.radius)};
}

KernelSurface GeometryBuilder::Convert(const Torus& torus) {
  const gp_Ax2 axes = ToAxes(torus.position);
  const double major = torus.major_radius;
  const double minor = torus.minor_radius;
  const bool is_sheet = major < minor && (torus.select_outer || major < 0);
  if (!is_sheet) return {Make<Geom_ToroidalSurface>(axes, major, minor)};
  // The order matters: with a negative major radius select_outer may be empty, and otherwise
  // is_sheet guarantees that it holds a value.
  if (major < 0 || *torus.select_outer) {
    return {.surface = TorusSheet(axes, major, minor), .v = ParameterMap{.offset = 2 * pi}};
  }
  // The mirrored centre puts the sheet half a turn round, which the u offset undoes. A stored v of
  // pi, the middle of the inner sheet, maps to -pi + 3 pi = 2 pi, the middle of the arc.
  return {.surface = TorusSheet(axes, -major, minor),
          .u = ParameterMap{.offset = pi},
          .v = ParameterMap{.scale = -1, .offset = 3 * pi}};
}

// The kernel adds a missing seam to a closed B-spline only if it is periodic.
KernelSurface GeometryBuilder::Convert(const BSplineSurface& spline) {
  const Handle(Geom_Surface) surface = MakeSpline(spline);
  const Handle(Geom_Surface) periodic =
      ShapeCustom_Surface(surface).ConvertToPeriodic(/*substitute=*/false, precision_);
  // The conversion gives a null handle when it makes nothing periodic; the spline is then used as
  // it is.
  return {periodic ? periodic : surface};
}

KernelSurface GeometryBuilder::Convert(const Extrusion& extrusion) {
  const KernelCurve profile = Build(extrusion.curve);
  // The kernel keeps only a unit direction, so v carries the length: with magnitude 5, a v of 2
  // becomes 10.
  return {Make<Geom_SurfaceOfLinearExtrusion>(profile.curve, ToDirection(extrusion.direction)),
          profile.parameter, ParameterMap{.scale = extrusion.magnitude}};
}

KernelSurface GeometryBuilder::Convert(const Revolution& revolution) {
  const KernelCurve profile = Build(revolution.curve);
  // The profile's parameter is v here, as u is the angle about the axis.
  return {.surface = Make<Geom_SurfaceOfRevolution>(profile.curve, ToAxes(revolution.axis).Axis()),
          .v = profile.parameter};
}

KernelSurface GeometryBuilder::Convert(const OffsetSurface& offset) {
  KernelSurface result = Build(offset.basis);
  // A reversed basis has its kernel normal opposite to the stored one, so the distance changes
  // sign to move the same way in space.
  const auto moved = Make<Geom_OffsetSurface>(
      result.surface, result.reversed ? -offset.distance : offset.distance, /*isNotCheckC0=*/true);
  // Surface gives an equivalent plain surface where there is one, such as a plane for an offset
  // plane, and null otherwise.
  const Handle(Geom_Surface) elementary = moved->Surface();
  result.surface = elementary ? elementary : Handle(Geom_Surface)(moved);
  return result;
}

KernelSurface GeometryBuilder::Convert(const TrimmedSurface& trimmed) {
  const KernelSurface basis = Build(trimmed.basis);
  const Geom_Surface& surface = *basis.surface;
  const Interval u = Trimmed(basis.u, trimmed.u1, trimmed.u2, trimmed.u_sense,
                             surface.IsUPeriodic() ? surface.UPeriod() : 0);
  const Interval v = Trimmed(basis.v, trimmed.v1, trimmed.v2, trimmed.v_sense,
                             surface.IsVPeriodic() ? surface.VPeriod() : 0);
  // The basis surface itself stays whole and the window carries the limits, in the kernel's
  // parameters. Reversing one direction turns the normal over; reversing both leaves it.
  return {basis.surface, u.from_trimmed, v.from_trimmed,
          basis.reversed != (trimmed.u_sense != trimmed.v_sense),
          Window{u.low, u.high, v.low, v.high}};
}

KernelSurface GeometryBuilder::Convert(const CurveBoundedSurface& bounded) {
  return Build(bounded.basis);
}

}  // namespace pelorin::geometry
