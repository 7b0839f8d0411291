/*
 * Write takes a surface id and dispatches on the geometry held there to the WriteGeometry overload
 * for that type, which builds one STEP instance. Overloads for surfaces that stand on others call
 * Write again for the basis or the curves, so a nested surface is written through the same path.
 * Lengths go through Length with space_, and trim parameters are divided by the factors that
 * reading multiplies by. Entity and enumeration words for splines come from the vocabulary that
 * the reader uses.
 */
#include "host/step/brep/item_writer.h"
#include "host/step/brep/vocabulary.h"

namespace pelorin::brep {

using namespace geometry;

SdaiAppInstance* ItemWriter::Write(SurfaceId id) {
  return Once(id, [this](const Surface& surface) {
    // The visitor is compiled for each alternative of the variant, so a new kind of surface needs
    // a WriteGeometry overload before this builds.
    return std::visit([this](const auto& kind) { return WriteGeometry(kind); }, surface.geometry);
  });
}

SdaiAppInstance* ItemWriter::WriteGeometry(const Plane& plane) {
  return Make(model_, "PLANE").Set("POSITION", Write(plane.position));
}

SdaiAppInstance* ItemWriter::WriteGeometry(const Cylinder& cylinder) {
  return Make(model_, "CYLINDRICAL_SURFACE")
      .Set("POSITION", Write(cylinder.position))
      .Set("RADIUS", Length(cylinder.radius, space_));
}

SdaiAppInstance* ItemWriter::WriteGeometry(const Cone& cone) {
  return Make(model_, "CONICAL_SURFACE")
      .Set("POSITION", Write(cone.position))
      .Set("RADIUS", Length(cone.radius, space_))
      .Set("SEMI_ANGLE", cone.semi_angle);
}

SdaiAppInstance* ItemWriter::WriteGeometry(const Sphere& sphere) {
  return Make(model_, "SPHERICAL_SURFACE")
      .Set("POSITION", Write(sphere.position))
      .Set("RADIUS", Length(sphere.radius, space_));
}

// Where the schema has no degenerate torus, the whole one serves: the face's bounds choose the
// part.
SdaiAppInstance* ItemWriter::WriteGeometry(const Torus& torus) {
  // The test is whether select_outer is present, not whether it is true: a stored false still
  // gives a degenerate torus, with SELECT_OUTER false. The attributes set afterwards belong to
  // both entities, so one chain serves either.
  const SdaiBuilder surface =
      torus.select_outer && SchemaHas("DEGENERATE_TOROIDAL_SURFACE")
          ? Make(model_, "DEGENERATE_TOROIDAL_SURFACE").Set("SELECT_OUTER", *torus.select_outer)
          : Make(model_, "TOROIDAL_SURFACE");
  return surface.Set("POSITION", Write(torus.position))
      .Set("MAJOR_RADIUS", Length(torus.major_radius, space_))
      .Set("MINOR_RADIUS", Length(torus.minor_radius, space_));
}

SdaiAppInstance* ItemWriter::WriteGeometry(const BSplineSurface& spline) {
  const SdaiBuilder surface =
      Make(model_, (spline.weights.empty() ? kSplineSurfaces : kRationalSurfaces)[spline.kind]);
  const auto poles = WriteEach(
      spline.poles, [this](const VRNMathPoint& pole) { return WritePoint(pole, space_); });
  // Rows cuts the flat poles back into rows of v_count: 12 poles with a v_count of 4 give 3 rows.
  // The weights below are cut by the same stride, so that each stays with its pole.
  surface.Set("U_DEGREE", spline.u.degree)
      .Set("V_DEGREE", spline.v.degree)
      .Set("CONTROL_POINTS_LIST", Rows(poles, spline.v_count))
      .Set("SURFACE_FORM", kSurfaceForms.Item(spline.form))
      .Set("U_CLOSED", Logical(spline.u_closed))
      .Set("V_CLOSED", Logical(spline.v_closed))
      .Set("SELF_INTERSECT", Logical(spline.self_intersect));
  // The uniform, quasi-uniform and Bezier entities have no knot attributes, so these are set for
  // the one kind that declares them.
  if (spline.kind == SplineKind::kWithKnots) {
    surface.Set("U_MULTIPLICITIES", spline.u.multiplicities)
        .Set("V_MULTIPLICITIES", spline.v.multiplicities)
        .Set("U_KNOTS", spline.u.knots)
        .Set("V_KNOTS", spline.v.knots)
        .Set("KNOT_SPEC", kKnotTypes.Item(spline.knot_type));
  }
  // Weights are ratios without a unit, so they are written as they are, just as they are read with
  // a factor of 1.
  if (!spline.weights.empty()) surface.Set("WEIGHTS_DATA", Rows(spline.weights, spline.v_count));
  return surface;
}

SdaiAppInstance* ItemWriter::WriteGeometry(const Extrusion& extrusion) {
  return Make(model_, "SURFACE_OF_LINEAR_EXTRUSION")
      .Set("SWEPT_CURVE", Write(extrusion.curve))
      .Set("EXTRUSION_AXIS", WriteVector(extrusion.direction, extrusion.magnitude, space_));
}

SdaiAppInstance* ItemWriter::WriteGeometry(const Revolution& revolution) {
  // This placement has just a location and an axis, unlike the full placement that the elementary
  // surfaces write. The axis is optional in the schema and is left unset when the part has none.
  const SdaiBuilder axis = Unnamed("AXIS1_PLACEMENT");
  axis.Set("LOCATION", WritePoint(revolution.axis.location, space_));
  if (revolution.axis.axis) axis.Set("AXIS", WriteDirection(*revolution.axis.axis, space_));
  return Make(model_, "SURFACE_OF_REVOLUTION")
      .Set("SWEPT_CURVE", Write(revolution.curve))
      .Set("AXIS_POSITION", axis);
}

SdaiAppInstance* ItemWriter::WriteGeometry(const OffsetSurface& surface) {
  return Make(model_, "OFFSET_SURFACE")
      .Set("BASIS_SURFACE", Write(surface.basis))
      .Set("DISTANCE", Length(surface.distance, space_))
      .Set("SELF_INTERSECT", Logical(surface.self_intersect));
}

SdaiAppInstance* ItemWriter::WriteGeometry(const TrimmedSurface& surface) {
  // The factors depend on the basis surface, since a parameter may be an angle on one surface and
  // a length on another. They are looked up in shape_ by id, so the basis need not have been
  // written yet.
  const Space parameters = Space::Of(space_.units, shape_, surface.basis);
  return Make(model_, "RECTANGULAR_TRIMMED_SURFACE")
      .Set("BASIS_SURFACE", Write(surface.basis))
      .Set("U1", surface.u1 / parameters.x_factor)
      .Set("U2", surface.u2 / parameters.x_factor)
      .Set("V1", surface.v1 / parameters.y_factor)
      .Set("V2", surface.v2 / parameters.y_factor)
      .Set("USENSE", surface.u_sense)
      .Set("VSENSE", surface.v_sense);
}

SdaiAppInstance* ItemWriter::WriteGeometry(const CurveBoundedSurface& surface) {
  return Make(model_, "CURVE_BOUNDED_SURFACE")
      .Set("BASIS_SURFACE", Write(surface.basis))
      .Set("BOUNDARIES", Write(surface.boundaries))
      .Set("IMPLICIT_OUTER", surface.implicit_outer);
}

}  // namespace pelorin::brep
