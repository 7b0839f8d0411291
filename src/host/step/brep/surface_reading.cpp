/*
 * ReadSurface turns a STEP surface instance into an entry of shape_.surfaces, and
 * ReadSurfaceGeometry chooses the form by testing entity kinds in a fixed order. Elementary and
 * spline surfaces are read by free functions from their own attributes. Swept, offset, trimmed and
 * bounded surfaces call back into ReadCurve or ReadSurface for what they stand on. Lengths, angles
 * and trim parameters are scaled by the factors of the source's units as they are read, and a kind
 * that matches no test fails.
 */
#include "host/step/brep/item_reader.h"
#include "host/step/brep/vocabulary.h"

namespace pelorin::brep {
namespace {

using namespace geometry;

Surface::Geometry ReadElementary(Source source) {
  // The five kinds below all have a position, so it is read before the kind is known.
  const Placement position = source.Follow("POSITION").AsPlacement();
  if (source.Is("PLANE")) return Plane{position};
  if (source.Is("CYLINDRICAL_SURFACE")) return Cylinder{position, source.Length("RADIUS")};
  if (source.Is("SPHERICAL_SURFACE")) return Sphere{position, source.Length("RADIUS")};
  if (source.Is("CONICAL_SURFACE")) {
    return Cone{position, source.Length("RADIUS"),
                source.Real("SEMI_ANGLE", source.space().units.angle)};
  }
  // A degenerate torus that the dictionary declares is a kind of toroidal surface, so it passes
  // here as well, and SELECT_OUTER tells it apart.
  if (!source.Is("TOROIDAL_SURFACE")) source.Fail("is no surface that can be carried");
  return Torus{position, source.Length("MAJOR_RADIUS"), source.Length("MINOR_RADIUS"),
               source["SELECT_OUTER"].AsBoolean()};
}

// The dictionary that AP203 files are read with lacks this entity, though many of them use it. Its
// values are then known by their positions alone.
Torus ReadUndeclaredTorus(Source source) {
  const std::span<const SdaiPrimitiveH> parts = source.instance().Values();
  // Calling front() on an empty span is undefined, so an instance without parts gives a default
  // value instead.
  const SdaiPrimitiveH values = parts.empty() ? SdaiPrimitiveH() : parts.front();
  const double factor = source.space().units.length;
  // Position 0 holds the name that every representation item starts with, so the torus's own
  // values start at 1.
  return {source.Follow("POSITION", values[1]).AsPlacement(),
          source.Real("MAJOR_RADIUS", values[2], factor),
          source.Real("MINOR_RADIUS", values[3], factor), values[4].AsBoolean()};
}

// What `read` makes of each member of a list of lists, row by row.
template <class Read>
auto ReadGrid(Source source, SdaiString attribute, size_t rows, size_t columns, Read read) {
  // The result is one flat vector in which a member lies at row * columns + column. With 3 rows of
  // 4, member 2 of row 1 is at 1 * 4 + 2 = 6. Empty rows, a wrong number of rows and rows of
  // unequal length are refused, since any of them would break that formula.
  const SdaiAggrInstance grid = source.List(attribute);
  const auto is_full = [columns](SdaiPrimitiveH row) {
    return row.AsAggregate().size() == columns;
  };
  if (columns == 0 || grid.size() != rows || !std::ranges::all_of(grid, is_full)) {
    source.FailAt(attribute);
  }
  std::vector<std::invoke_result_t<Read, SdaiPrimitiveH>> values;
  values.reserve(rows * columns);
  for (const SdaiPrimitiveH row : grid) {
    for (const SdaiPrimitiveH member : row.AsAggregate()) values.push_back(read(member));
  }
  return values;
}

BSplineSurface ReadSpline(Source source, SplineKind kind) {
  BSplineSurface spline;
  spline.kind = kind;
  spline.u.degree = source.Integer("U_DEGREE");
  spline.v.degree = source.Integer("V_DEGREE");
  const SdaiAggrInstance rows = source.List("CONTROL_POINTS_LIST");
  // Rows run along U and their members along V, so the first row's length is the stride of the
  // flat pole vector. ReadGrid then holds the other rows to it.
  spline.v_count = static_cast<uint32_t>(rows[0].AsAggregate().size());
  spline.poles = ReadGrid(
      source, "CONTROL_POINTS_LIST", rows.size(), spline.v_count,
      [&](SdaiPrimitiveH pole) { return source.Follow("CONTROL_POINTS_LIST", pole).AsPoint(); });
  // A word that the vocabulary lacks is read as unspecified and does not fail the surface.
  spline.form = kSurfaceForms.OfItem(source["SURFACE_FORM"], SurfaceForm::kUnspecified);
  spline.u_closed = source.Logical("U_CLOSED");
  spline.v_closed = source.Logical("V_CLOSED");
  spline.self_intersect = source.Logical("SELF_INTERSECT");
  // The other three kinds imply their knots, so the knot vectors stay empty for them.
  if (kind == SplineKind::kWithKnots) {
    spline.u.multiplicities = source.Integers("U_MULTIPLICITIES");
    spline.v.multiplicities = source.Integers("V_MULTIPLICITIES");
    spline.u.knots = source.Reals("U_KNOTS");
    spline.v.knots = source.Reals("V_KNOTS");
    spline.knot_type = kKnotTypes.OfItem(source["KNOT_SPEC"], KnotType::kUnspecified);
  }
  // Being rational is independent of the kind, so it is tested apart. The weights must form the
  // same grid as the poles, and their factor of 1 leaves them unscaled. Empty weights mark a
  // surface that is not rational.
  if (source.Is("RATIONAL_B_SPLINE_SURFACE")) {
    spline.weights =
        ReadGrid(source, "WEIGHTS_DATA", rows.size(), spline.v_count,
                 [&](SdaiPrimitiveH weight) { return source.Real("WEIGHTS_DATA", weight, 1); });
  }
  return spline;
}

}  // namespace

SurfaceId ItemReader::ReadSurface(Source source) {
  return Once<Surface>(source, [&] {
    // The geometry is read before Add is called, so a basis surface is in the shape before the
    // surface that stands on it.
    return shape_.surfaces.Add({LabelOf(source), ReadSurfaceGeometry(source)});
  });
}

Surface::Geometry ItemReader::ReadSurfaceGeometry(Source source) {
  if (source.Is("ELEMENTARY_SURFACE")) return ReadElementary(source);
  if (const auto kind = kSplineSurfaces.OfInstance(source.instance())) {
    return ReadSpline(source, *kind);
  }
  if (source.Is("SURFACE_OF_LINEAR_EXTRUSION")) {
    const Source::Vector axis = source.Follow("EXTRUSION_AXIS").AsVector();
    return Extrusion{ReadCurve(source.Follow("SWEPT_CURVE")), axis.direction, axis.magnitude};
  }
  if (source.Is("SURFACE_OF_REVOLUTION")) {
    return Revolution{ReadCurve(source.Follow("SWEPT_CURVE")),
                      source.Follow("AXIS_POSITION").AsPlacement()};
  }
  if (source.Is("OFFSET_SURFACE")) {
    return OffsetSurface{ReadSurface(source.Follow("BASIS_SURFACE")), source.Length("DISTANCE"),
                         source.Logical("SELF_INTERSECT")};
  }
  if (source.Is("RECTANGULAR_TRIMMED_SURFACE")) return ReadTrimmedSurface(source);
  if (source.Is("CURVE_BOUNDED_SURFACE")) {
    return CurveBoundedSurface{
        ReadSurface(source.Follow("BASIS_SURFACE")),
        source.Each("BOUNDARIES", [&](Source boundary) { return ReadCurve(boundary); }),
        source.Boolean("IMPLICIT_OUTER")};
  }
  // Only an instance unknown to the dictionary gets here: a declared one is an elementary surface
  // and was taken by the first test.
  if (source.Is("DEGENERATE_TOROIDAL_SURFACE")) return ReadUndeclaredTorus(source);
  source.Fail("is no surface that can be carried");
}

TrimmedSurface ItemReader::ReadTrimmedSurface(Source source) {
  // The basis has to be in shape_ first, because Space::Of looks it up to find what U and V
  // measure on it.
  const SurfaceId basis = ReadSurface(source.Follow("BASIS_SURFACE"));
  const Space parameters = Space::Of(source.space().units, shape_, basis);
  // x_factor scales U and y_factor scales V. With an x_factor of 2, a U1 of 3 in the file becomes
  // 6.
  return {basis,
          source.Real("U1", parameters.x_factor),
          source.Real("U2", parameters.x_factor),
          source.Real("V1", parameters.y_factor),
          source.Real("V2", parameters.y_factor),
          source.Boolean("USENSE"),
          source.Boolean("VSENSE")};
}

}  // namespace pelorin::brep
