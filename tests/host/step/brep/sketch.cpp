/*
 * Builds small Part 21 files as text and moves exact geometry through the host in both directions.
 * Sketch operations append instance text to data_ and hand back a "#n" name, which callers splice
 * into later instances; Text puts the fixed unit block in front of the result. ReadPart takes the
 * geometry out of a file that has been read. WritePart goes the other way: it fills a fresh model
 * through the exchange engine and then writes that model to disk.
 */
#include "host/step/brep/sketch.h"

#include <array>

#include "host/exchange/engine.h"
#include "host/sdai/dictionary.h"
#include "host/step/brep/step_interface.h"
#include "host/step/placements.h"
#include "host/step/tools.h"
#include "support/settings.h"

namespace pelorin {
namespace {

// These numbers stay below kFirstNumber, 100, so they cannot clash with names from Add. #1
// measures in centimetres and degrees, #2 in inches and radians; the inch is 2.54 of #3, which is
// the centimetre. #10 is the two-dimensional context that PCurve names by its number.
constexpr const char* kUnits = R"(
#1=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#3,#4))
REPRESENTATION_CONTEXT('',''));
#2=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNIT_ASSIGNED_CONTEXT((#7,#6))
REPRESENTATION_CONTEXT('',''));
#3=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.CENTI.,.METRE.));
#4=(CONVERSION_BASED_UNIT('DEGREE',#5)NAMED_UNIT(#9)PLANE_ANGLE_UNIT());
#5=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.017453292519943295),#6);
#6=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));
#7=(CONVERSION_BASED_UNIT('INCH',#8)LENGTH_UNIT()NAMED_UNIT(#9));
#8=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(2.54),#3);
#9=DIMENSIONAL_EXPONENTS(0.,0.,0.,0.,0.,0.,0.);
#10=(GEOMETRIC_REPRESENTATION_CONTEXT(2)PARAMETRIC_REPRESENTATION_CONTEXT()
REPRESENTATION_CONTEXT('',''));
)";

// A Part 21 REAL needs a decimal point, so a whole value such as 2 must not be spliced in as a
// plain integer.
std::string Real(double value) { return FormatFixed(value, 12); }
const char* Truth(bool value) { return value ? ".T." : ".F."; }

SdaiAppInstance* MakeContext(SdaiModel& model, OutputUnit unit) {
  // The millimetre is made for either unit, because the inch is defined through it.
  SdaiAppInstance* length =
      Make(model, "LENGTH_UNIT+SI_UNIT").Set("PREFIX", "MILLI").Set("NAME", "METRE");
  if (unit == OutputUnit::kInch) {
    const SdaiBuilder dimensions = Make(model, "DIMENSIONAL_EXPONENTS");
    // The names come from the dictionary; the length exponent gets 1 and the others 0, as befits a
    // length.
    for (const SdaiAttr* exponent : dimensions->Entity().Attributes()) {
      dimensions.Set(exponent->name, exponent->name == "LENGTH_EXPONENT" ? 1.0 : 0.0);
    }
    const SdaiBuilder factor = Make(model, "LENGTH_MEASURE_WITH_UNIT")
                                   .Set("VALUE_COMPONENT", Typed("LENGTH_MEASURE", 25.4))
                                   .Set("UNIT_COMPONENT", length);
    // The factor must take the millimetre before `length` is replaced here; in the other order the
    // inch would be defined by itself.
    length = Make(model, "CONVERSION_BASED_UNIT+LENGTH_UNIT")
                 .Set("NAME", "INCH")
                 .Set("CONVERSION_FACTOR", factor)
                 .Set("DIMENSIONS", dimensions);
  }
  return Make(model, "GEOMETRIC_REPRESENTATION_CONTEXT+GLOBAL_UNIT_ASSIGNED_CONTEXT")
      .Set("CONTEXT_IDENTIFIER", "")
      .Set("CONTEXT_TYPE", "")
      .Set("COORDINATE_SPACE_DIMENSION", 3)
      .Add("UNITS", length)
      .Add("UNITS", Make(model, "PLANE_ANGLE_UNIT+SI_UNIT").Set("NAME", "RADIAN"));
}

}  // namespace

using Ref = Sketch::Ref;

// Two members give "(#100,#101)" and none give "()", the Part 21 form of an empty aggregate.
std::string Sketch::List(const Refs& members) {
  std::string text;
  for (const Ref& member : members) text += Concat(text.empty() ? "" : ",", member);
  return Concat('(', text, ')');
}

Ref Sketch::Point(double x, double y, double z) {
  return Add("CARTESIAN_POINT('',", List({Real(x), Real(y), Real(z)}), ")");
}
Ref Sketch::Point(double u, double v) {
  return Add("CARTESIAN_POINT('',", List({Real(u), Real(v)}), ")");
}
Ref Sketch::Direction(double x, double y, double z) {
  return Add("DIRECTION('',", List({Real(x), Real(y), Real(z)}), ")");
}
// The two $ leave out the axis and the reference direction, which then default to Z and X. The
// inner Add finishes before the outer one takes its name: in an empty sketch the point is #100 and
// the placement #101. The same holds for the other nested calls, and matters to whoever predicts a
// name with Next.
Ref Sketch::Frame(double x, double y, double z) {
  return Add("AXIS2_PLACEMENT_3D('',", Point(x, y, z), ",$,$)");
}
Ref Sketch::Circle(double radius, double z) {
  return Add("CIRCLE('',", Frame(0, 0, z), ',', Real(radius), ")");
}
// The magnitude scales the parameter: with magnitude 2, parameter 3 lies 6 units from the start
// along the direction.
Ref Sketch::Line(const Ref& from, const Ref& direction, double magnitude) {
  return Add("LINE('',", from, ',', Add("VECTOR('',", direction, ',', Real(magnitude), ")"), ")");
}
// On a circle the parameters are angles in the unit of the context, so under #1 a quarter runs
// from 0 to 90.
Ref Sketch::Trimmed(const Ref& curve, double from, double to) {
  return Add("TRIMMED_CURVE('',", curve, ",(PARAMETER_VALUE(", Real(from), ")),(PARAMETER_VALUE(",
             Real(to), ")),.T.,.PARAMETER.)");
}
// The entity name has no bracket of its own, since List supplies the pair.
Ref Sketch::Patch(const Ref& surface, double u1, double u2, double v1, double v2) {
  return Add("RECTANGULAR_TRIMMED_SURFACE",
             List({"''", surface, Real(u1), Real(u2), Real(v1), Real(v2), ".T.", ".T."}));
}
// The curve must be two-dimensional, in the parameters of the surface.
Ref Sketch::PCurve(const Ref& surface, const Ref& curve) {
  return Add("PCURVE('',", surface, ',', Add("DEFINITIONAL_REPRESENTATION('',(", curve, "),#10)"),
             ")");
}
// Segments keep the given order and direction, so the curves must already run end to end.
Ref Sketch::Composite(const Refs& curves, const char* entity) {
  Refs segments;
  for (const Ref& curve : curves) {
    segments.push_back(Add("COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,", curve, ")"));
  }
  return Add(entity, "('',", List(segments), ",.F.)");
}
// Using one vertex for both ends is what closes the edge; the point must lie on the curve.
Ref Sketch::Ring(const Ref& curve, const Ref& point) {
  const Ref vertex = Add("VERTEX_POINT('',", point, ")");
  return Add("EDGE_CURVE", List({"'ring'", vertex, vertex, curve, ".T."}));
}
// The asterisks stand for the start and end vertices, which an oriented edge derives from its
// edge. With a single edge, the loop closes only if that edge does, as one from Ring does.
Ref Sketch::Loop(const Ref& edge, bool forward) {
  return Add("EDGE_LOOP('',(", Add("ORIENTED_EDGE('',*,*,", edge, ',', Truth(forward), ")"), "))");
}
// Each loop becomes a plain FACE_BOUND, so none is marked as the outer one.
Ref Sketch::Face(const Refs& loops, const Ref& surface, bool same_sense) {
  Refs bounds;
  for (const Ref& loop : loops) bounds.push_back(Add("FACE_BOUND('',", loop, ",.T.)"));
  return Add("ADVANCED_FACE", List({"''", List(bounds), surface, Truth(same_sense)}));
}

Sketch::Refs Sketch::CubeFaces(double low, double side) {
  Refs corners;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the low or high side in x, y and z. With low 0 and side 2, corner 5
    // (binary 101) is (2, 0, 2).
    corners.push_back(
        Point(low + (i & 1) * side, low + (i >> 1 & 1) * side, low + (i >> 2) * side));
  }
  Refs faces;
  // With a positive side, the corners run anticlockwise as seen from outside, so the normals point
  // outwards. Face 0, 2, 3, 1 goes along y and then x, which gives -z, outwards for the bottom. A
  // changed order would turn that face inside out.
  for (const std::array<size_t, 4>& face : {std::array<size_t, 4>{0, 2, 3, 1},
                                            {4, 5, 7, 6},
                                            {0, 1, 5, 4},
                                            {2, 6, 7, 3},
                                            {0, 4, 6, 2},
                                            {1, 3, 7, 5}}) {
    const Ref loop =
        Add("POLY_LOOP('',",
            List({corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]}), ")");
    faces.push_back(Add("FACE('',(", Add("FACE_OUTER_BOUND('',", loop, ",.T.)"), "))"));
  }
  return faces;
}
Ref Sketch::Solid(const Refs& faces, const char* entity) {
  return Add(entity, "('solid',", Add("CLOSED_SHELL('',", List(faces), ")"), ")");
}

Ref Sketch::Representation(const Refs& items, const char* context, const char* entity) {
  return Add(entity, List({"'shape'", List(items), context}));
}
Ref Sketch::Map(const Ref& representation, const Ref& origin) {
  return Add("REPRESENTATION_MAP", List({origin, representation}));
}
// The mapped copy is placed so that the origin of the map falls on the target.
Ref Sketch::Mapped(const Ref& map, const Ref& target) {
  return Add("MAPPED_ITEM", List({"''", map, target}));
}
void Sketch::Relate(const Ref& first, const Ref& second) {
  Add("SHAPE_REPRESENTATION_RELATIONSHIP", List({"''", "''", first, second}));
}
Ref Sketch::Product(const Ref& representation) {
  const Ref application = Add("APPLICATION_CONTEXT('')");
  // Add takes its pieces by reference, so count_ is read after the inner Add has raised it. In an
  // empty sketch the product is #102 with the id 'p2', and later products get other ids.
  const Ref product = Add("PRODUCT('p", count_, "','','',(",
                          Add("PRODUCT_CONTEXT('',", application, ",'mechanical')"), "))");
  const Ref formation = Add("PRODUCT_DEFINITION_FORMATION('','',", product, ")");
  const Ref context =
      Add("PRODUCT_DEFINITION_CONTEXT('part definition',", application, ",'design')");
  const Ref shape = Add("PRODUCT_DEFINITION_SHAPE('','',",
                        Add("PRODUCT_DEFINITION('','',", formation, ',', context, ")"), ")");
  // This instance ties the representation to the product; no other instance refers to it, so its
  // name is dropped.
  Add("SHAPE_DEFINITION_REPRESENTATION", List({shape, representation}));
  return shape;
}

std::string Sketch::Text(StepEdition edition) const { return FileText(kUnits + data_, edition); }

std::shared_ptr<const ExactPart> ReadPart(const ReadFile& file) {
  const Var<VRNSTEPInterface> reader = NewLateTyped<VRNIExchangeInterface>("stp");
  reader->InitializeAsInput(*file.model);
  const VRNIExchangeBody_var body = reader->GetBodyStructure();
  // The shared pointer keeps the part alive after the reader and body handles are gone.
  return body ? body->GetExactPart() : nullptr;
}

void WritePart(std::shared_ptr<const ExactPart> part, const std::string& path, StepEdition edition,
               OutputUnit unit) {
  const TestSettings settings;
  settings.step.writing.schema = edition;
  settings.step.writing.unit = unit;
  // The dictionary must belong to the same edition as the setting above and the file written
  // below.
  SdaiModel model("out", InfoOf(edition).dictionary);
  SdaiAppInstance* context = MakeContext(model, unit);
  SdaiAppInstance* shape = Make(model, "SHAPE_REPRESENTATION")
                               .Set("NAME", "")
                               .Add("ITEMS", CreateSdaiAxis2Placement3D(model, ""))
                               .Set("CONTEXT_OF_ITEMS", context);
  const VRNDocument_var document = VRNDocumentServices::New(kPartType);
  document->content.exact = std::move(part);
  const auto writer = New<VRNSTEPInterface>();
  // The one shape representation is passed for both of the last arguments, and it already holds a
  // placement.
  writer->InitializeAsOutput(&model, context, shape, shape);
  VRNExchangeEngine(*document, writer).RunTranscription();
  VRNStepTools::CleanMapping();
  WritePart21(model, path, edition);
}

}  // namespace pelorin
