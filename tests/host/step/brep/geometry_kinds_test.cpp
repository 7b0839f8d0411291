// Every kind of curve, surface and body, against its measure in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/base/files.h"
#include "host/exchange/journal.h"
#include "host/step/brep/sketch.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using Ref = Sketch::Ref;
using Refs = Sketch::Refs;
using std::numbers::pi;
using std::numbers::sqrt2;

// In the sketch's unit.
struct Size {
  double volume = 0;
  // Faces that bound no solid. The solids in the table leave this at 0, and that 0 is checked too.
  double shell_area = 0;
  double length = 0;
};

struct Kind {
  const char* name;
  Size size;
  // A plain function pointer, so the table's lambdas can capture nothing and draw through the
  // sketch alone.
  Ref (*draw)(Sketch& s);
};

// Three poles along x, from 0 to 4.
std::string StraightPoles(Sketch& s) {
  return s.List({s.Point(0, 0, 0), s.Point(2, 0, 0), s.Point(4, 0, 0)});
}
// Three by two poles over a flat 4 by 3 rectangle.
std::string FlatPoles(Sketch& s) {
  Refs rows;
  // One row of two poles for each x, so the first parameter runs along x and the second along y.
  for (const double x : {0, 2, 4}) rows.push_back(s.List({s.Point(x, 0, 0), s.Point(x, 3, 0)}));
  return s.List(rows);
}
// The poles of a quarter circle of radius 2.
Refs ArcPoles(Sketch& s, double z) {
  // The middle pole is the corner where the end tangents meet. Joined by straight lines the poles
  // measure 2 + 2 = 4; it takes weights to make them an arc.
  return {s.Point(2, 0, z), s.Point(2, 2, z), s.Point(0, 2, z)};
}

Ref Plane(Sketch& s, double z = 0) { return s.Add("PLANE('',", s.Frame(0, 0, z), ")"); }
Ref Cylinder(Sketch& s) { return s.Add("CYLINDRICAL_SURFACE('',", s.Frame(), ",2.)"); }
// One step of the parameter is 1.5 long, so trimming from 1 to 3 leaves a length of 3.
Ref Upright(Sketch& s) { return s.Line(s.Point(2, 0, 0), s.Direction(0, 0, 1), 1.5); }
// One closed edge that starts and ends at the same point; its length is 4 pi.
Ref Rim(Sketch& s) { return s.Ring(s.Circle(2), s.Point(2, 0, 0)); }
Ref Disc(Sketch& s) { return s.Face({s.Loop(Rim(s))}, Plane(s)); }
// A loop of a single point, for a face that closes at a pole or an apex where there is no edge.
Ref Apex(Sketch& s, double z) {
  return s.Add("VERTEX_LOOP('',", s.Add("VERTEX_POINT('',", s.Point(0, 0, z), ")"), ")");
}
// Two coordinates place the line in a surface's parameter space, where it starts at (0, v).
Ref Line2d(Sketch& s, double v, const char* ratios) {
  return s.Line(s.Point(0, v), s.Add("DIRECTION('',", ratios, ")"));
}

// Radius 2 and height 3, its edges with their parameter-space curves, its wall with a seam.
Ref SeamedCylinder(Sketch& s) {
  // One instance for the face and for the parameter-space curves, which must name the surface that
  // they lie on.
  const Ref wall = Cylinder(s);
  const Refs vertices{s.Add("VERTEX_POINT('',", s.Point(2, 0, 0), ")"),
                      s.Add("VERTEX_POINT('',", s.Point(2, 0, 3), ")")};
  // Ring 0 lies at z = 0 and ring 1 at z = 3. Each is a single closed edge, so its one vertex is
  // both start and end.
  const auto ring = [&](size_t end) {
    const double z = 3.0 * static_cast<double>(end);
    const Ref curve = s.Add("SURFACE_CURVE('',", s.Circle(2, z), ",(",
                            s.PCurve(wall, Line2d(s, z, "(1.,0.)")), "),.PCURVE_S1.)");
    return s.Add("EDGE_CURVE", s.List({"''", vertices[end], vertices[end], curve, ".T."}));
  };
  const Ref up = s.Add("DIRECTION('',(0.,1.))");
  // The seam meets the unrolled wall twice, at 360 degrees and at 0, and needs a curve for each.
  const Refs sides{s.PCurve(wall, s.Line(s.Point(360, 0), up)),
                   s.PCurve(wall, s.Line(s.Point(0, 0), up))};
  const Ref seam =
      s.Add("EDGE_CURVE('',", vertices[0], ',', vertices[1], ',',
            s.Add("SEAM_CURVE('',", Upright(s), ',', s.List(sides), ",.CURVE_3D.)"), ",.T.)");
  const Refs rings{ring(0), ring(1)};
  const auto use = [&](const Ref& edge, const char* sense) {
    return s.Add("ORIENTED_EDGE('',*,*,", edge, ',', sense, ")");
  };
  // On the unrolled wall this goes from (0, 0) to (360, 0), up to (360, 3), back to (0, 3) and
  // down again: a closed rectangle that uses the seam once in each direction.
  const Refs round{use(rings[0], ".T."), use(seam, ".T."), use(rings[1], ".F."), use(seam, ".F.")};
  // The bottom plane's normal points up into the solid, so that face is reversed and takes its
  // ring backwards. The top's normal already points outwards.
  return s.Solid({s.Face({s.Add("EDGE_LOOP('',", s.List(round), ")")}, wall),
                  s.Face({s.Loop(rings[0], false)}, Plane(s), false),
                  s.Face({s.Loop(rings[1])}, Plane(s, 3))});
}

// Angles are in degrees, and the four numbers of a patch are the range of the first parameter,
// then of the second. A quarter turn on radius 2 measures pi, which is the arc from 30 to 120 and
// returns in many of the sizes below. The parabola of focal length 2 has the speed 4 sqrt(1 + u *
// u), whose integral from 0 to 1 is the length given.
const Kind kKinds[] = {
    {"line", {.length = 3}, [](Sketch& s) { return s.Trimmed(Upright(s), 1, 3); }},
    {"arc", {.length = pi}, [](Sketch& s) { return s.Trimmed(s.Circle(2), 30, 120); }},
    {"arc between points",
     {.length = 3 * pi},
     [](Sketch& s) {
       // The false sense takes the long way round from the first point to the second, three
       // quarters of 4 pi.
       return s.Add("TRIMMED_CURVE('',", s.Circle(2), ",(", s.Point(2, 0, 0), "),(",
                    s.Point(0, 2, 0), "),.F.,.CARTESIAN.)");
     }},
    // 4 a E(e), from a table of elliptic integrals.
    {"ellipse",
     {.length = 9.68844822},
     [](Sketch& s) { return s.Add("ELLIPSE('',", s.Frame(), ",2.,1.)"); }},
    {"parabola",
     {.length = 2 * (sqrt2 + std::asinh(1))},
     [](Sketch& s) { return s.Trimmed(s.Add("PARABOLA('',", s.Frame(), ",2.)"), 0, 1); }},
    // The integral of sqrt(cosh 2u) from 0 to 1, by the midpoint rule.
    {"hyperbola",
     {.length = 1.31718938},
     [](Sketch& s) { return s.Trimmed(s.Add("HYPERBOLA('',", s.Frame(), ",1.,1.)"), 0, 1); }},
    {"polyline",
     {.length = 4},
     [](Sketch& s) { return s.Add("POLYLINE('',", s.List(ArcPoles(s, 0)), ")"); }},
    {"Bezier curve",
     {.length = 4},
     [](Sketch& s) {
       // A Bezier curve starts and ends at its outer poles, so straight poles from 0 to 4 give the
       // length 4.
       return s.Add("BEZIER_CURVE('',2,", StraightPoles(s), ",.UNSPECIFIED.,.F.,.F.)");
     }},
    {"quasi-uniform curve",
     {.length = 4},
     [](Sketch& s) {
       // Quasi-uniform knots are repeated at the ends, so this curve reaches its outer poles as
       // well.
       return s.Add("QUASI_UNIFORM_CURVE('',2,", StraightPoles(s), ",.UNSPECIFIED.,.F.,.U.)");
     }},
    // It runs between the midpoints of its polygon's two sides.
    {"uniform curve",
     {.length = 2},
     [](Sketch& s) {
       return s.Add("UNIFORM_CURVE('',2,", StraightPoles(s), ",.POLYLINE_FORM.,.F.,.F.)");
     }},
    {"rational Bezier curve",
     {.length = pi},
     [](Sketch& s) {
       // The middle weight is the cosine of 45 degrees, which makes the curve an exact quarter
       // circle; with equal weights it would be a parabola.
       return s.Add("(BEZIER_CURVE()BOUNDED_CURVE()B_SPLINE_CURVE(2,", s.List(ArcPoles(s, 0)),
                    ",.CIRCULAR_ARC.,.F.,.F.)CURVE()GEOMETRIC_REPRESENTATION_ITEM()"
                    "RATIONAL_B_SPLINE_CURVE((1.,0.70710678118655,1.))REPRESENTATION_ITEM(''))");
     }},
    {"composite curve",
     {.length = pi + 3},
     [](Sketch& s) {
       // The arc ends at (2, 0, 0), where the line begins. The line adds 2 * 1.5 = 3 to the arc's
       // pi.
       return s.Composite({s.Trimmed(s.Circle(2), 270, 360), s.Trimmed(Upright(s), 0, 2)});
     }},
    // The standard offsets along the reference direction cross the tangent: here, inwards.
    {"offset curve",
     {.length = 0.75 * pi},
     [](Sketch& s) {
       // The radius shrinks from 2 to 1.5, and a quarter turn on that is 0.75 pi.
       return s.Add("OFFSET_CURVE_3D('',", s.Trimmed(s.Circle(2), 0, 90), ",0.5,.F.,",
                    s.Direction(0, 0, 1), ")");
     }},
    {"helix in parameters",
     {.length = std::hypot(pi, 3)},
     [](Sketch& s) {
       // A direction counts as a unit vector, so the parameter is the distance along it and the
       // trim ends at 90 degrees and height 3. On radius 2 that is pi around and 3 up.
       return s.PCurve(Cylinder(s), s.Trimmed(Line2d(s, 0, "(90.,3.)"), 0, std::hypot(90, 3)));
     }},

    {"plane patch", {.shell_area = 6}, [](Sketch& s) { return s.Patch(Plane(s), 1, 3, 0, 3); }},
    {"cylinder patch",
     {.shell_area = 3 * pi},
     [](Sketch& s) { return s.Patch(Cylinder(s), 0, 90, 0, 3); }},
    {"cone patch",
     {.shell_area = 3 * pi * sqrt2},
     [](Sketch& s) {
       // The radius grows from 1 to 2 over a height of 1, along a slant of sqrt2, which gives pi *
       // (1 + 2) * sqrt2.
       return s.Patch(s.Add("CONICAL_SURFACE('',", s.Frame(), ",1.,45.)"), 0, 360, 0, 1);
     }},
    {"sphere patch",
     {.shell_area = 4 * pi},
     [](Sketch& s) {
       // Half a turn of the upper hemisphere is a quarter of the full 16 pi.
       return s.Patch(s.Add("SPHERICAL_SURFACE('',", s.Frame(), ",2.)"), 0, 180, 0, 90);
     }},
    {"torus patch",
     {.shell_area = 3 * pi * pi},
     [](Sketch& s) {
       // A quarter of the whole torus, whose area is 4 pi * pi * 3 * 1.
       return s.Patch(s.Add("TOROIDAL_SURFACE('',", s.Frame(), ",3.,1.)"), 0, 90, 0, 360);
     }},
    {"degenerate torus patch",
     {.shell_area = 4 * pi * (pi / 2 + 2)},
     [](Sketch& s) {
       // The tube's radius 2 exceeds the major radius 1, so the surface would cross itself, and
       // .T. selects its outer part. The integral of 2 pi * (1 + 2 cos v) * 2 from 0 to 90 degrees
       // is 4 pi * (pi / 2 + 2).
       return s.Patch(s.Add("DEGENERATE_TOROIDAL_SURFACE('',", s.Frame(), ",1.,2.,.T.)"), 0, 360, 0,
                      90);
     }},
    {"extrusion",
     {.shell_area = 6 * pi},
     [](Sketch& s) {
       const Ref axis = s.Add("VECTOR('',", s.Direction(0, 0, 1), ",3.)");
       // The second parameter counts lengths of the vector, so 0 to 2 is a height of 6 over a
       // quarter circle of length pi.
       return s.Patch(s.Add("SURFACE_OF_LINEAR_EXTRUSION('',", s.Circle(2), ',', axis, ")"), 0, 90,
                      0, 2);
     }},
    {"revolution",
     {.shell_area = 3 * pi},
     [](Sketch& s) {
       const Ref axis = s.Add("AXIS1_PLACEMENT('',", s.Point(0, 0, 0), ",$)");
       // The angle comes first. The second parameter is the line's own, so 0 to 2 is a height of
       // 3.
       return s.Patch(s.Add("SURFACE_OF_REVOLUTION('',", Upright(s), ',', axis, ")"), 0, 90, 0, 2);
     }},
    {"offset surface",
     {.shell_area = 4.5 * pi},
     [](Sketch& s) {
       // The offset of 1 leads outwards to radius 3, so the patch measures 3 * pi / 2 * 3.
       return s.Patch(s.Add("OFFSET_SURFACE('',", Cylinder(s), ",1.,.F.)"), 0, 90, 0, 3);
     }},
    {"Bezier surface",
     {.shell_area = 12},
     [](Sketch& s) {
       return s.Add("BEZIER_SURFACE('',2,1,", FlatPoles(s), ",.PLANE_SURF.,.F.,.F.,.F.)");
     }},
    {"quasi-uniform surface",
     {.shell_area = 12},
     [](Sketch& s) {
       // Degree 1 along three rows of poles puts an inner knot at the middle row, which the Bezier
       // surface above does not have.
       return s.Add("QUASI_UNIFORM_SURFACE('',1,1,", FlatPoles(s), ",.UNSPECIFIED.,.F.,.F.,.F.)");
     }},
    {"uniform surface",
     {.shell_area = 6},
     [](Sketch& s) {
       // As with the uniform curve, degree 2 covers only x from 1 to 3. Degree 1 across keeps the
       // full 3, which leaves 2 * 3.
       return s.Add("UNIFORM_SURFACE('',2,1,", FlatPoles(s), ",.UNSPECIFIED.,.F.,.F.,.F.)");
     }},
    {"rational quasi-uniform surface",
     {.shell_area = 3 * pi},
     [](Sketch& s) {
       // Here the arc runs along the second parameter, while the first, of degree 1, joins z = 0
       // to z = 3: a quarter of a cylinder's wall.
       return s.Add("(BOUNDED_SURFACE()B_SPLINE_SURFACE(1,2,",
                    s.List({s.List(ArcPoles(s, 0)), s.List(ArcPoles(s, 3))}),
                    ",.CYLINDRICAL_SURF.,.F.,.F.,.F.)GEOMETRIC_REPRESENTATION_ITEM()"
                    "QUASI_UNIFORM_SURFACE()RATIONAL_B_SPLINE_SURFACE(((1.,0.70710678118655,1.),"
                    "(1.,0.70710678118655,1.)))REPRESENTATION_ITEM('')SURFACE())");
     }},
    {"curve-bounded surface",
     {.shell_area = 4 * pi},
     [](Sketch& s) {
       const Ref plane = Plane(s);
       // Two-dimensional, since the circle lies in the plane's parameter space. Its centre away
       // from the origin does not alter the area.
       const Ref circle =
           s.Add("CIRCLE('',", s.Add("AXIS2_PLACEMENT_2D('',", s.Point(1, 1), ",$)"), ",2.)");
       const Ref boundary =
           s.Composite({s.PCurve(plane, s.Trimmed(circle, 0, 360))}, "OUTER_BOUNDARY_CURVE");
       return s.Add("CURVE_BOUNDED_SURFACE('',", plane, ",(", boundary, "),.F.)");
     }},

    {"faceted solid", {.volume = 8}, [](Sketch& s) { return s.Cube(0, 2); }},
    {"solid with a void",
     {.volume = 26},
     [](Sketch& s) {
       const Ref outer = s.Add("CLOSED_SHELL('',", s.List(s.CubeFaces(0, 3)), ")");
       const Ref inner = s.Add("CLOSED_SHELL('',", s.List(s.CubeFaces(1, 1)), ")");
       // CubeFaces draws both shells alike, so .F. has to turn the inner one to make it bound a
       // void. The volume is 27 - 1.
       return s.Add("(BREP_WITH_VOIDS((", s.Add("ORIENTED_CLOSED_SHELL('',*,", inner, ",.F.)"),
                    "))FACETED_BREP()GEOMETRIC_REPRESENTATION_ITEM()MANIFOLD_SOLID_BREP(", outer,
                    ")REPRESENTATION_ITEM('')SOLID_MODEL())");
     }},
    {"sphere with a vertex loop",
     {.volume = 32 * pi / 3},
     [](Sketch& s) {
       // The face has no edge at all; its only bound is the pole at z = -2.
       return s.Solid({s.Face({Apex(s, -2)}, s.Add("SPHERICAL_SURFACE('',", s.Frame(), ",2.)"))});
     }},
    {"cone with an apex",
     {.volume = 8 * pi / 3},
     [](Sketch& s) {
       const Ref rim = Rim(s);
       const Ref cone = s.Add("CONICAL_SURFACE('',", s.Frame(), ",2.,45.)");
       // At 45 degrees the radius 2 at z = 0 shrinks to nothing at z = -2, so the volume is pi * 4
       // * 2 / 3. The disc uses the rim forwards and the cone uses it backwards.
       return s.Solid(
           {s.Face({s.Loop(rim)}, Plane(s)), s.Face({s.Loop(rim, false), Apex(s, -2)}, cone)});
     }},
    {"cylinder with a seam", {.volume = 12 * pi}, SeamedCylinder},
    {"open shell",
     {.shell_area = 4 * pi},
     [](Sketch& s) {
       // Turning the face round must not change its area.
       const Ref face = s.Add("ORIENTED_FACE('',*,", Disc(s), ",.F.)");
       return s.Add("SHELL_BASED_SURFACE_MODEL('',(", s.Add("OPEN_SHELL('',(", face, "))"), "))");
     }},
    {"face-based model",
     {.shell_area = 4 * pi},
     [](Sketch& s) {
       return s.Add("FACE_BASED_SURFACE_MODEL('',(",
                    s.Add("CONNECTED_FACE_SET('',(", Disc(s), "))"), "))");
     }},
    {"face without a body", {.shell_area = 4 * pi}, Disc},
    {"edge-based wireframe",
     {.length = 4 * pi},
     [](Sketch& s) {
       return s.Add("EDGE_BASED_WIREFRAME_MODEL('',(",
                    s.Add("CONNECTED_EDGE_SET('',(", Rim(s), "))"), "))");
     }},
    {"shell-based wireframe",
     {.length = 4 * pi},
     [](Sketch& s) {
       return s.Add("SHELL_BASED_WIREFRAME_MODEL('',(",
                    s.Add("WIRE_SHELL('',(", s.Loop(Rim(s)), "))"), "))");
     }},
    {"set with a point and a placement",
     {.length = 4 * pi},
     [](Sketch& s) {
       // The point and the placement must neither add to the length nor be reported as lost.
       return s.Set({s.Circle(2), s.Point(1, 1, 1), s.Frame()});
     }},
    {"inch cube, mapped and doubled",
     {.volume = std::pow(2 * 2.54, 3)},
     [](Sketch& s) {
       const Ref origin = s.Frame();
       // The cube's representation has an inch context of its own, while the mapping is in the
       // sketch's unit. An edge of 1 inch is 2.54 units, the scale doubles it, and the shift by 5
       // leaves the volume alone.
       const Ref map = s.Map(s.Representation({origin, s.Cube(0, 1)}, s.kInchContext), origin);
       return s.Mapped(map, s.Add("CARTESIAN_TRANSFORMATION_OPERATOR_3D('','','',$,$,",
                                  s.Point(5, 0, 0), ",2.,$)"));
     }},
};

void ExpectSize(const ExactPart* part, const Size& size) {
  ASSERT_TRUE(part);
  EXPECT_EQ(part->FindFault(), std::nullopt);
  for (const auto& problem : part->losses) ADD_FAILURE() << problem.text;
  const geometry::Measures& measures = part->Measured();
  for (const auto& problem : measures.problems) ADD_FAILURE() << problem.text;
  const auto expect_near = [](double measured, double expected, int dimensions) {
    // Parts are measured in millimetres, so a volume is divided by the unit cubed, an area by its
    // square. The tolerance is relative, which means that an expected 0 must be measured as
    // exactly 0.
    EXPECT_NEAR(measured / std::pow(Sketch::kMillimetresPerUnit, dimensions), expected,
                1e-5 * expected);
  };
  expect_near(measures.volume, size.volume, 3);
  expect_near(measures.shell_area, size.shell_area, 2);
  expect_near(measures.length, size.length, 1);
}

TEST(GeometryKinds, EachMeasuresItsClosedFormAsReadAndAfterBeingWritten) {
  const Scratch scratch;
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Sketch sketch;
    sketch.Product(sketch.Representation({kind.draw(sketch)}));
    const auto part = ReadPart(sketch.Read());
    ExpectSize(part.get(), kind.size);
    // Both files are written from the part first read, so an error in one unit cannot carry over
    // to the other.
    for (const OutputUnit unit : {OutputUnit::kMillimetre, OutputUnit::kInch}) {
      SCOPED_TRACE(unit == OutputUnit::kInch ? "in inches" : "in mm");
      WritePart(part, scratch / "out.stp", StepEdition::kAp242, unit);
      ExpectSize(ReadPart(ReadFile(scratch / "out.stp")).get(), kind.size);
    }
  }
}

TEST(GeometryKinds, AllConformAndSurviveInEverySchema) {
  Sketch sketch;
  Refs items;
  Size total;
  for (const Kind& kind : kKinds) {
    items.push_back(kind.draw(sketch));
    // Measures of separate items add up, even where the items overlap in space.
    total = {total.volume + kind.size.volume, total.shell_area + kind.size.shell_area,
             total.length + kind.size.length};
  }
  sketch.Product(sketch.Representation(items));
  const auto part = ReadPart(sketch.Read());

  const Scratch scratch;
  for (const StepEditionInfo& edition : StepEditions()) {
    SCOPED_TRACE(edition.key);
    // New for each edition, so that a message counts against the edition that caused it.
    const Journal journal;
    WritePart(part, scratch / "out.stp", edition.edition, OutputUnit::kMillimetre);
    // The streamed text is evaluated only on failure, when front() has a message to return.
    EXPECT_TRUE(journal.messages.empty()) << journal.messages.front().text;
    ExpectSize(ReadPart(ReadFile(scratch / "out.stp")).get(), total);
    // An edition without a long form is still written and measured, but there is no schema to
    // check its file against.
    if (!LongFormOf(edition.edition).empty()) {
      EXPECT_EQ(Part21Findings(scratch / "out.stp", LongFormOf(edition.edition)), "");
    }
  }
}

TEST(GeometryKinds, ParameterSpaceCurvesStayOnlyWhileTheirUnitsDo) {
  // Counts the seam curves that are left in the written file, as a sign of whether the
  // parameter-space curves were kept.
  const auto seams_after = [](const Sketch& sketch, OutputUnit unit) {
    const Scratch scratch;
    WritePart(ReadPart(sketch.Read()), scratch / "out.stp", StepEdition::kAp242, unit);
    return ReadFile(scratch / "out.stp").model->GetEntityExtent("SEAM_CURVE").size();
  };
  const auto drawn_in = [](const char* context) {
    Sketch sketch;
    sketch.Product(sketch.Representation({SeamedCylinder(sketch)}, context));
    return sketch;
  };
  const char* const without_units = "#10";
  // A parameter-space curve holds bare heights and angles, which are right only in the units they
  // were drawn in. Without stated units they fit a millimetre file but not an inch one, and those
  // of the sketch's own context, whose unit is 10 mm, do not fit a millimetre file either.
  EXPECT_EQ(seams_after(drawn_in(without_units), OutputUnit::kMillimetre), 1);
  EXPECT_EQ(seams_after(drawn_in(without_units), OutputUnit::kInch), 0);
  EXPECT_EQ(seams_after(drawn_in(Sketch::kContext), OutputUnit::kMillimetre), 0);
}

}  // namespace
}  // namespace pelorin
