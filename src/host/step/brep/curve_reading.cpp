/*
 * Reads STEP curves into the shape's curve table. ReadCurve is the way in: it goes through Once,
 * ReadCurveGeometry picks the reader by entity type, and trimmed, composite, offset and surface
 * curves call ReadCurve again for the curves they build on. A Source carries its space, with units
 * and dimension, down this tree until ReadPCurve replaces it with that of a surface's parameters.
 * Failures climb as Unreadable, and ReadAssociated may stop them.
 */
#include "host/step/brep/item_reader.h"
#include "host/step/brep/vocabulary.h"

namespace pelorin::brep {
namespace {

using namespace geometry;

Line ReadLine(Source source) {
  // The magnitude is kept because a line's parameter counts in lengths of this vector: with
  // magnitude 2, parameter 3 lies 6 from the point.
  const Source::Vector vector = source.Follow("DIR").AsVector();
  return {source.Follow("PNT").AsPoint(), vector.direction, vector.magnitude};
}

Curve::Geometry ReadConic(Source source) {
  const Placement position = source.Follow("POSITION").AsPlacement();
  if (source.Is("CIRCLE")) return Circle{position, source.Length("RADIUS")};
  if (source.Is("ELLIPSE")) {
    return Ellipse{position, source.Length("SEMI_AXIS_1"), source.Length("SEMI_AXIS_2")};
  }
  if (source.Is("PARABOLA")) return Parabola{position, source.Length("FOCAL_DIST")};
  return Hyperbola{position, source.Length("SEMI_AXIS"), source.Length("SEMI_IMAG_AXIS")};
}

BSplineCurve ReadSpline(Source source, SplineKind kind) {
  BSplineCurve spline;
  spline.kind = kind;
  spline.basis.degree = source.Integer("DEGREE");
  spline.poles = source.Each("CONTROL_POINTS_LIST", [](Source pole) { return pole.AsPoint(); });
  spline.form = kCurveForms.OfItem(source["CURVE_FORM"], CurveForm::kUnspecified);
  spline.closed = source.Logical("CLOSED_CURVE");
  spline.self_intersect = source.Logical("SELF_INTERSECT");
  // The other kinds store no knots, since theirs follow from the kind, so these fields keep their
  // defaults.
  if (kind == SplineKind::kWithKnots) {
    spline.basis.multiplicities = source.Integers("KNOT_MULTIPLICITIES");
    spline.basis.knots = source.Reals("KNOTS");
    spline.knot_type = kKnotTypes.OfItem(source["KNOT_SPEC"], KnotType::kUnspecified);
  }
  // Tested apart from the kind, because a complex instance can be rational and have knots at once.
  // Four poles need exactly four weights.
  if (source.Is("RATIONAL_B_SPLINE_CURVE")) {
    spline.weights = source.Reals("WEIGHTS_DATA");
    if (spline.weights.size() != spline.poles.size()) source.FailAt("WEIGHTS_DATA");
  }
  return spline;
}

geometry::Trim ReadTrim(Source source, SdaiString attribute, double parameter_factor) {
  geometry::Trim trim;
  // A trim may give a point, a parameter or both. Instances are points, anything else is a
  // parameter to be scaled; of two alike, the later wins.
  for (const SdaiPrimitiveH member : source.List(attribute)) {
    if (member.AsInstance()) {
      trim.point = source.Follow(attribute, member).AsPoint();
    } else {
      trim.parameter = source.Real(attribute, member, parameter_factor);
    }
  }
  return trim;
}

}  // namespace

CurveId ItemReader::ReadCurve(Source source) {
  return Once<Curve>(source, [&] {
    Curve curve{LabelOf(source), ReadCurveGeometry(source), source.space().is_2d};
    const auto* on_surface = std::get_if<SurfaceCurve>(&curve.geometry);
    // A surface curve left without associations is just its curve in space, so that curve's id is
    // returned and no row is added for the wrapper.
    if (on_surface && on_surface->associated.empty()) return on_surface->curve;
    return shape_.curves.Add(std::move(curve));
  });
}

Curve::Geometry ItemReader::ReadCurveGeometry(Source source) {
  if (source.Is("LINE")) return ReadLine(source);
  if (source.Is("CONIC")) return ReadConic(source);
  if (const auto kind = kSplineCurves.OfInstance(source.instance())) {
    return ReadSpline(source, *kind);
  }
  if (source.Is("POLYLINE")) {
    return Polyline{source.Each("POINTS", [&](Source point) { return ReadPoint(point); })};
  }
  if (source.Is("TRIMMED_CURVE")) return ReadTrimmedCurve(source);
  if (source.Is("COMPOSITE_CURVE")) return ReadCompositeCurve(source);
  if (source.Is("OFFSET_CURVE_3D") || source.Is("OFFSET_CURVE_2D")) return ReadOffsetCurve(source);
  // Curves on surfaces are accepted in space alone; within a parameter space they fall through to
  // the failure below.
  if (!source.space().is_2d && source.Is("SURFACE_CURVE")) return ReadSurfaceCurve(source);
  if (!source.space().is_2d && source.Is("PCURVE")) return ReadPCurve(source);
  source.Fail("is no curve that can be carried");
}

TrimmedCurve ItemReader::ReadTrimmedCurve(Source source) {
  const CurveId basis = ReadCurve(source.Follow("BASIS_CURVE"));
  // The basis must already be in shape_, as the factor is worked out from it.
  const double factor = ParameterFactor(source.space().units, shape_, basis);
  return {basis, ReadTrim(source, "TRIM_1", factor), ReadTrim(source, "TRIM_2", factor),
          source.Boolean("SENSE_AGREEMENT"),
          kTrimPreferences.OfItem(source["MASTER_REPRESENTATION"], TrimPreference::kUnspecified)};
}

CompositeCurve ItemReader::ReadCompositeCurve(Source source) {
  const auto read_segment = [&](Source segment) {
    return CurveSegment{ReadCurve(segment.Follow("PARENT_CURVE")), segment.Boolean("SAME_SENSE"),
                        kTransitions.OfItem(segment["TRANSITION"], Transition::kContinuous),
                        segment["PARAM_LENGTH"].AsReal()};
  };
  return {kCompositeCurves.OfInstance(source.instance()).value_or(CompositeKind::kPlain),
          source.Each("SEGMENTS", read_segment), source.Logical("SELF_INTERSECT")};
}

OffsetCurve ItemReader::ReadOffsetCurve(Source source) {
  OffsetCurve offset{ReadCurve(source.Follow("BASIS_CURVE")), source.Length("DISTANCE"),
                     std::nullopt, source.Logical("SELF_INTERSECT")};
  // In a parameter space the plane is given, so no reference direction is needed.
  if (source.space().is_2d) return offset;
  // A flat representation is read into the plane z = 0.
  offset.reference = source.Is("OFFSET_CURVE_2D") ? VRNMathVector{0, 0, 1}
                                                  : source.Follow("REF_DIRECTION").AsDirection();
  return offset;
}

PCurve ItemReader::ReadPCurve(Source source) {
  const SurfaceId surface = ReadSurface(source.Follow("BASIS_SURFACE"));
  // Needs the surface in shape_ first. The curve beneath is then read in this space, not in that
  // of the source.
  const Space parameters = Space::Of(source.space().units, shape_, surface);
  const Source definition = source.Follow("REFERENCE_TO_CURVE");
  return {surface, ReadCurve(definition.Follow("ITEMS", definition["ITEMS"][0]).In(parameters))};
}

// The curve in space says it all, so a parameter-space curve beside it may give way to its surface
// when its units would have to change, and is no loss when it cannot be read.
std::optional<std::variant<CurveId, SurfaceId>> ItemReader::ReadAssociated(Source source) {
  try {
    if (!source.Is("PCURVE")) return ReadSurface(source);
    const SurfaceId surface = ReadSurface(source.Follow("BASIS_SURFACE"));
    // Checked before the curve is read, so a curve that would need scaling is never added on this
    // path.
    if (!Space::Of(source.space().units, shape_, surface).IsUnscaled()) return surface;
    return ReadCurve(source);
  } catch (const Unreadable&) {
    // Inside another association the failure goes on, or a cycle would take exponential time.
    if (associations_open_ > 1) throw;
    return std::nullopt;
  }
}

SurfaceCurve ItemReader::ReadSurfaceCurve(Source source) {
  SurfaceCurve curve;
  curve.curve = ReadCurve(source.Follow("CURVE_3D"));
  // Raised after CURVE_3D, whose failure is the whole curve's failure. A count of 2 means a
  // surface curve met while reading another's associations; the guard lowers it even on a throw.
  ++associations_open_;
  const ScopeExit close([this] { --associations_open_; });
  bool unchanged = true;
  for (const SdaiAppInstance* instance : source["ASSOCIATED_GEOMETRY"].Instances()) {
    const auto associated = ReadAssociated({*instance, source.space()});
    // True for a PCURVE read as a curve or a surface read as a surface. A PCURVE replaced by its
    // surface, or an unreadable item, makes it false; kind and master then keep their defaults, as
    // they may rely on the lost curve.
    unchanged &=
        associated && std::holds_alternative<CurveId>(*associated) == instance->IsKindOf("PCURVE");
    if (associated) curve.associated.push_back(*associated);
  }
  if (unchanged) {
    curve.kind = kSurfaceCurves.OfInstance(source.instance()).value_or(curve.kind);
    curve.master = kSurfaceCurveMasters.OfItem(source["MASTER_REPRESENTATION"], curve.master);
  }
  return curve;
}

}  // namespace pelorin::brep
