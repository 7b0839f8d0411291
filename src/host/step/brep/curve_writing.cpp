/*
 * Turns each kind of curve in a shape into a STEP entity, either in model space or in the
 * two-dimensional parameter space of a surface. WriteCurve is the way in: it picks the
 * WriteGeometry overload by visiting the variant and remembers the result, and overloads for
 * curves built on other curves call it again. The Space argument travels down that recursion and
 * decides how points and lengths are converted; a PCurve swaps it for the space of its own
 * surface. StandIn decides which parameter-space curves are kept, both for surface curves and for
 * the edges that lie on them.
 */
#include "host/step/brep/item_writer.h"
#include "host/step/brep/vocabulary.h"

namespace pelorin::brep {

using namespace geometry;

// In 3D or in an unscaled parameter space the id alone is key enough. In a scaled space the same
// curve has other coordinates for other factors, so the factors join the key, and a curve used
// with two different pairs of factors is written twice.
SdaiAppInstance* ItemWriter::WriteCurve(CurveId id, const Space& space) {
  const auto write = [&](const Curve& curve) {
    return std::visit([&](const auto& kind) { return WriteGeometry(kind, space); }, curve.geometry);
  };
  if (!space.is_2d || space.IsUnscaled()) return Once(id, write);
  // The reference stays in use while `write` runs, and `write` may add entries for basis curves,
  // so the container must not move its elements on insertion.
  SdaiAppInstance*& instance = scaled_curves_[{id, space.x_factor, space.y_factor}];
  if (!instance) instance = Named(write(shape_[id]), shape_[id].label);
  return instance;
}

SdaiAppInstance* ItemWriter::WriteGeometry(const Line& line, const Space& space) {
  return Make(model_, "LINE")
      .Set("PNT", WritePoint(line.origin, space))
      .Set("DIR", WriteVector(line.direction, line.magnitude, space));
}

// Length refuses a space whose factors differ, since one radius cannot describe a circle stretched
// unequally. The other conics below have the same limit.
SdaiAppInstance* ItemWriter::WriteGeometry(const Circle& circle, const Space& space) {
  return Make(model_, "CIRCLE")
      .Set("POSITION", WritePlacement(circle.position, space))
      .Set("RADIUS", Length(circle.radius, space));
}

SdaiAppInstance* ItemWriter::WriteGeometry(const Ellipse& ellipse, const Space& space) {
  return Make(model_, "ELLIPSE")
      .Set("POSITION", WritePlacement(ellipse.position, space))
      .Set("SEMI_AXIS_1", Length(ellipse.semi_axis_1, space))
      .Set("SEMI_AXIS_2", Length(ellipse.semi_axis_2, space));
}

SdaiAppInstance* ItemWriter::WriteGeometry(const Hyperbola& hyperbola, const Space& space) {
  return Make(model_, "HYPERBOLA")
      .Set("POSITION", WritePlacement(hyperbola.position, space))
      .Set("SEMI_AXIS", Length(hyperbola.semi_axis, space))
      .Set("SEMI_IMAG_AXIS", Length(hyperbola.semi_imaginary_axis, space));
}

SdaiAppInstance* ItemWriter::WriteGeometry(const Parabola& parabola, const Space& space) {
  return Make(model_, "PARABOLA")
      .Set("POSITION", WritePlacement(parabola.position, space))
      .Set("FOCAL_DIST", Length(parabola.focal_distance, space));
}

SdaiAppInstance* ItemWriter::WriteGeometry(const Polyline& polyline, const Space& space) {
  // Model-space points go through Write by id, so a point shared with a vertex or another polyline
  // stays one instance. 2D points depend on the space as well, so they are converted and written
  // afresh for each use.
  const auto write_point = [&](PointId point) {
    return space.is_2d ? WritePoint(shape_[point].position, space) : Write(point);
  };
  return Make(model_, "POLYLINE").Set("POINTS", WriteEach(polyline.points, write_point));
}

// The presence of weights chooses the table and the spline kind the entry in it, so both tables
// need an entry for each kind. Only the poles are converted: degree, knots and weights do not
// depend on the unit.
SdaiAppInstance* ItemWriter::WriteGeometry(const BSplineCurve& spline, const Space& space) {
  const auto write_pole = [&](const VRNMathPoint& pole) { return WritePoint(pole, space); };
  const SdaiBuilder curve =
      Make(model_, (spline.weights.empty() ? kSplineCurves : kRationalCurves)[spline.kind])
          .Set("DEGREE", spline.basis.degree)
          .Set("CONTROL_POINTS_LIST", WriteEach(spline.poles, write_pole))
          .Set("CURVE_FORM", kCurveForms.Item(spline.form))
          .Set("CLOSED_CURVE", Logical(spline.closed))
          .Set("SELF_INTERSECT", Logical(spline.self_intersect));
  // The other kinds have no knot attributes, because the entity itself implies the knots.
  if (spline.kind == SplineKind::kWithKnots) {
    curve.Set("KNOT_MULTIPLICITIES", spline.basis.multiplicities)
        .Set("KNOTS", spline.basis.knots)
        .Set("KNOT_SPEC", kKnotTypes.Item(spline.knot_type));
  }
  if (!spline.weights.empty()) curve.Set("WEIGHTS_DATA", spline.weights);
  return curve;
}

// Angles are written in radians, so no parameter changes.
SdaiAppInstance* ItemWriter::WriteGeometry(const TrimmedCurve& curve, const Space& space) {
  const SdaiBuilder trimmed = Make(model_, "TRIMMED_CURVE");
  // A trim may hold a point, a parameter or both. Each is one more member of the same attribute,
  // hence Add and not Set.
  const auto write_trim = [&](SdaiString attribute, const geometry::Trim& trim) {
    if (trim.point) trimmed.Add(attribute, WritePoint(*trim.point, space));
    // On a line the parameter stays right in a scaled space because WriteVector scales the
    // magnitude: 50.8 mm at a factor of 25.4 is written as 2, so parameter 1.5 means 76.2 mm
    // before and 3 units after.
    if (trim.parameter) trimmed.Add(attribute, Typed("PARAMETER_VALUE", *trim.parameter));
  };
  trimmed.Set("BASIS_CURVE", WriteCurve(curve.basis, space));
  write_trim("TRIM_1", curve.start);
  write_trim("TRIM_2", curve.end);
  return trimmed.Set("SENSE_AGREEMENT", curve.sense_agreement)
      .Set("MASTER_REPRESENTATION", kTrimPreferences.Item(curve.master));
}

SdaiAppInstance* ItemWriter::WriteGeometry(const CompositeCurve& curve, const Space& space) {
  const auto write_segment = [&](const CurveSegment& segment) {
    // Only a segment with a parameter length of its own needs the reparametrised subtype; the
    // attributes set afterwards are common to both.
    const SdaiBuilder instance = segment.parameter_length
                                     ? Make(model_, "REPARAMETRISED_COMPOSITE_CURVE_SEGMENT")
                                           .Set("PARAM_LENGTH", *segment.parameter_length)
                                     : Make(model_, "COMPOSITE_CURVE_SEGMENT");
    return instance.Set("TRANSITION", kTransitions.Item(segment.transition))
        .Set("SAME_SENSE", segment.same_sense)
        .Set("PARENT_CURVE", WriteCurve(segment.curve, space));
  };
  return Make(model_, kCompositeCurves[curve.kind])
      .Set("SEGMENTS", WriteEach(curve.segments, write_segment))
      .Set("SELF_INTERSECT", Logical(curve.self_intersect));
}

SdaiAppInstance* ItemWriter::WriteGeometry(const OffsetCurve& curve, const Space& space) {
  // The reference direction decides the entity, since only the 3D form has an attribute for it.
  const SdaiBuilder offset =
      curve.reference ? Make(model_, "OFFSET_CURVE_3D")
                            .Set("REF_DIRECTION", WriteDirection(*curve.reference, space))
                      : Make(model_, "OFFSET_CURVE_2D");
  return offset.Set("BASIS_CURVE", WriteCurve(curve.basis, space))
      .Set("DISTANCE", Length(curve.distance, space))
      .Set("SELF_INTERSECT", Logical(curve.self_intersect));
}

SdaiAppInstance* ItemWriter::WriteGeometry(const PCurve& curve, const Space& space) {
  // Made at the first PCurve and shared by later ones, so a model without any gets no such
  // context.
  if (!parameter_context_) {
    parameter_context_ =
        Make(model_, "GEOMETRIC_REPRESENTATION_CONTEXT+PARAMETRIC_REPRESENTATION_CONTEXT")
            .Set("CONTEXT_IDENTIFIER", "2D SPACE")
            .Set("CONTEXT_TYPE", "")
            .Set("COORDINATE_SPACE_DIMENSION", 2);
  }
  // Only the units are taken from the incoming space. The factors come from the surface in whose
  // parameters the curve lies.
  const Space parameters = Space::Of(space.units, shape_, curve.surface);
  return Make(model_, "PCURVE")
      .Set("BASIS_SURFACE", Write(curve.surface))
      .Set("REFERENCE_TO_CURVE", Unnamed("DEFINITIONAL_REPRESENTATION")
                                     .Set("ITEMS", std::array{WriteCurve(curve.curve, parameters)})
                                     .Set("CONTEXT_OF_ITEMS", parameter_context_));
}

SurfaceId ItemWriter::StandIn(std::variant<CurveId, SurfaceId> associated) const {
  // Gives the surface to write in place of a PCurve whose parameter space is scaled, and an empty
  // id when the item can stay. A surface, or a curve that is no PCurve, leaves `curve` null and so
  // stays.
  const auto* id = std::get_if<CurveId>(&associated);
  const auto* curve = id ? std::get_if<PCurve>(&shape_[*id].geometry) : nullptr;
  if (!curve || Space::Of(space_.units, shape_, curve->surface).IsUnscaled()) return {};
  return curve->surface;
}

SdaiAppInstance* ItemWriter::WriteGeometry(const SurfaceCurve& curve, const Space& space) {
  // Settled while the associated geometry is written, which must therefore come before the choice
  // of entity. Of two PCurves with one on a scaled surface, the list becomes a PCurve and a
  // surface, the entity the plain surface curve and the master the 3D curve, as the former kind
  // and master could refer to a curve that is no longer listed.
  bool unchanged = true;
  const auto associated = WriteEach(curve.associated, [&](const auto& geometry) {
    const SurfaceId stand_in = StandIn(geometry);
    unchanged &= !stand_in;
    return stand_in ? Write(stand_in) : Write(geometry);
  });
  const bool keeps_kind = unchanged && SchemaHas(kSurfaceCurves[curve.kind]);
  return Make(model_, kSurfaceCurves[keeps_kind ? curve.kind : SurfaceCurveKind::kPlain])
      .Set("CURVE_3D", WriteCurve(curve.curve, space))
      .Set("ASSOCIATED_GEOMETRY", associated)
      .Set("MASTER_REPRESENTATION",
           kSurfaceCurveMasters.Item(unchanged ? curve.master : SurfaceCurveMaster::kCurve3d));
}

// The edge of an advanced face may lie on a surface curve only for its parameter-space curves.
CurveId ItemWriter::CurveOfEdge(const Edge& edge) const {
  // One associated item that is a surface, or would be replaced by one, is enough to put the edge
  // on the 3D curve instead. An empty list passes all_of, so such a surface curve stays. The null
  // test must come first, as the list is read through `curve`.
  const auto* curve = std::get_if<SurfaceCurve>(&shape_[edge.curve].geometry);
  const auto is_kept = [this](const auto& associated) {
    return std::holds_alternative<CurveId>(associated) && !StandIn(associated);
  };
  return !curve || std::ranges::all_of(curve->associated, is_kept) ? edge.curve : curve->curve;
}

}  // namespace pelorin::brep
