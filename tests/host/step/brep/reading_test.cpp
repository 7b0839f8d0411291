// Which geometry belongs to a part, and what becomes of geometry that cannot be read.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "host/base/files.h"
#include "host/document/document.h"
#include "host/exchange/interfaces.h"
#include "host/exchange/journal.h"
#include "host/exchange/validation_properties.h"
#include "host/step/brep/sketch.h"
#include "host/step/brep/step_interface.h"
#include "host/step/units.h"
#include "support/journal_texts.h"
#include "support/programs.h"
#include "support/settings.h"
#include "support/step_builder.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using Ref = Sketch::Ref;
using Refs = Sketch::Refs;
using testing::ElementsAre;
using testing::HasSubstr;

// Cubic millimetres in a cube of one sketch unit, which is 10 mm long.
constexpr double kCubicUnit = 1000;

// A reference is the text of an instance, as in #12; dropping the sign leaves the number that
// indexes a file.
std::int64_t NumberOf(const Ref& instance) { return std::stoll(instance.substr(1)); }

std::shared_ptr<const ExactPart> PartOf(Sketch& sketch, const Refs& items) {
  sketch.Product(sketch.Representation(items));
  return ReadPart(sketch.Read());
}

// Of the given representation of an assembly's file.
double VolumeFrom(const ReadFile& file, const Ref& representation, const Refs& left_out = {}) {
  std::vector<SdaiAppInstance*> skipped;
  for (const Ref& item : left_out) skipped.push_back(&file[NumberOf(item)]);
  // A new reader for each call, so nothing found from one representation carries over to the next.
  const auto reader = New<VRNSTEPInterface>();
  reader->InitializeAsInput(*file.model, std::array{&file[NumberOf(representation)]}, skipped);
  const VRNIExchangeBody_var body = reader->GetBodyStructure();
  // A representation that yields no body counts as volume 0.
  return body ? body->GetExactPart()->Measured().volume / kCubicUnit : 0;
}

TEST(Units, ChainsAndDerivedUnitsGiveMillimetresAndACycleGivesNothing) {
  Sketch s;
  const Ref square_inch = s.Add("DERIVED_UNIT((", s.Add("DERIVED_UNIT_ELEMENT(#7,2.)"), "))");
  const Ref area = s.Add("MEASURE_WITH_UNIT(AREA_MEASURE(2.),", square_inch, ")");
  // Next(1) names the instance after the one being added. That is the length measure below, which
  // names this unit in turn, so the two form a cycle. Adding anything between them would break it.
  const Ref endless =
      s.Add("(CONVERSION_BASED_UNIT('',", s.Next(1), ")LENGTH_UNIT()NAMED_UNIT(#9))");
  const Ref length = s.Add("MEASURE_WITH_UNIT(LENGTH_MEASURE(2.),", endless, ")");
  const ReadFile file = s.Read();

  EXPECT_DOUBLE_EQ(VRNSTEPToolsUnit::GetUnitOfContext(&file[1])->angle, std::acos(-1) / 180);
  // The second context is in inches.
  EXPECT_DOUBLE_EQ(VRNSTEPToolsUnit::GetUnitOfContext(&file[2])->length, 25.4);
  EXPECT_FALSE(VRNSTEPToolsUnit::GetUnitOfContext(&file[10]));
  const Quantity measure = *VRNSTEPToolsUnit::ReadSdaiMeasureWithUnit(&file[NumberOf(area)]);
  EXPECT_EQ(measure.kind, UnitKind::kArea);
  // Two square inches, each 25.4 * 25.4 square millimetres.
  EXPECT_DOUBLE_EQ(measure.value, 2 * 25.4 * 25.4);
  // The cycle must end the search and leave a measure of no known kind.
  EXPECT_EQ(VRNSTEPToolsUnit::ReadSdaiMeasureWithUnit(&file[NumberOf(length)])->kind,
            UnitKind::kOther);
}

TEST(PartGeometry, RelatedRepresentationsAreReadOnceEachInItsOwnUnits) {
  Sketch s;
  const Refs faces = s.CubeFaces(0, 2);
  const Ref cube = s.Solid(faces);
  const Ref shape = s.Representation({s.Frame(), cube});
  const Ref in_inches = s.Representation({s.Cube(5, 1)}, s.kInchContext);
  s.Relate(in_inches, shape);
  // Reached from the first representation through the inch one. It lists the same cube again, and
  // one of that cube's faces by itself, and neither may be read a second time.
  s.Relate(in_inches, s.Representation({cube, faces[0]}));
  s.Product(shape);

  const auto part = ReadPart(s.Read());
  // Two cubes of six faces each: one of 2 units, the other of 1 inch.
  EXPECT_EQ(geometry::CountPlaced(part->shape).faces, 12);
  EXPECT_NEAR(part->Measured().volume, 8 * kCubicUnit + std::pow(25.4, 3), 1e-6);
}

TEST(PartGeometry, StopsAtOtherProductsAndAtOccurrences) {
  Sketch s;
  const Ref shared = s.Representation({s.Cube(0, 1)});
  const Ref origin = s.Frame();
  const Ref first = s.Representation({origin});
  const Ref second = s.Representation({s.Cube(3, 2)});
  // Both products relate to the shared cube, which makes a path from one to the other that the
  // reader must not follow to its end.
  s.Relate(first, shared);
  s.Relate(second, shared);
  const Ref occurrence = s.Mapped(s.Map(first, origin), s.Frame(9));
  const Ref assembly = s.Representation({occurrence, s.Cube(0, 3)});
  for (const Ref& shape : {first, second, assembly}) s.Product(shape);

  const ReadFile file = s.Read();
  // The first has only the shared cube, 1. The second adds its own 8 to that. The assembly has its
  // own 27 and the occurrence of the first, whose cube comes through the relationship, so leaving
  // the occurrence out takes 28 back to 27.
  EXPECT_NEAR(VolumeFrom(file, first), 1, 1e-9);
  EXPECT_NEAR(VolumeFrom(file, second), 9, 1e-9);
  EXPECT_NEAR(VolumeFrom(file, assembly), 28, 1e-9);
  EXPECT_NEAR(VolumeFrom(file, assembly, {occurrence}), 27, 1e-9);
}

TEST(PartGeometry, ARelationshipWithATransformationPlacesItsRepresentation) {
  Sketch s;
  const Ref origin = s.Frame(1, 0, 0);
  // The reference direction along y turns the target a quarter about z against the origin's axes.
  // Its location then moves the turned centre (-1, 0, 1) to (9, 0, 1), which is (90, 0, 10) in
  // millimetres.
  const Ref target =
      s.Add("AXIS2_PLACEMENT_3D('',", s.Point(10, 0, 0), ",$,", s.Direction(0, 1, 0), ")");
  const Ref shape = s.Representation({target});
  const Ref body = s.Representation({origin, s.Cube(0, 2)});
  const Ref move = s.Add("ITEM_DEFINED_TRANSFORMATION('','',", origin, ',', target, ")");
  s.Add("(REPRESENTATION_RELATIONSHIP('','',", body, ',', shape,
        ")REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(", move,
        ")SHAPE_REPRESENTATION_RELATIONSHIP())");
  s.Product(shape);
  // The centre is at (0, 1, 1) from the origin, which a quarter turn makes (-1, 0, 1).
  EXPECT_LT(Distance(ReadPart(s.Read())->Measured().centroid, {90, 0, 10}), 1e-6);
}

TEST(PartGeometry, ConstructionGeometryIsCarriedButNotMeasured) {
  Sketch s;
  const Ref shape = s.Representation({s.Cube(0, 1)});
  // The circle would add its circumference to the part's length if it were taken for geometry of
  // the part itself.
  const Ref construction =
      s.Representation({s.Circle(5), s.Add("PLANE('datum',", s.Frame(), ")"), s.Frame(1, 2, 3)},
                       s.kContext, "CONSTRUCTIVE_GEOMETRY_REPRESENTATION");
  s.Add("CONSTRUCTIVE_GEOMETRY_REPRESENTATION_RELATIONSHIP('','',", shape, ',', construction, ")");
  s.Product(shape);
  const auto part = ReadPart(s.Read());
  EXPECT_TRUE(part->Measured().IsWhole());
  EXPECT_EQ(part->Measured().length, 0);

  const Scratch scratch;
  WritePart(part, scratch / "out.stp", StepEdition::kAp214, OutputUnit::kInch);
  const auto again = ReadPart(ReadFile(scratch / "out.stp"));
  // After a trip through an inch file the construction is still separate, the plane keeps its
  // name, and the placement at (1, 2, 3) units comes back as 10, 20 and 30 mm.
  ASSERT_EQ(again->construction.size(), 1);
  EXPECT_EQ(again->shape.NameOf(again->shape.surfaces.begin()->label), "datum");
  EXPECT_LT(Distance(again->construction[0].axis_systems.at(0).placement.location, {10, 20, 30}),
            1e-9);

  // AP203 has no place for construction geometry, and leaving it out must be said once, not once
  // per item.
  const Journal journal;
  WritePart(part, scratch / "out.stp", StepEdition::kAp203, OutputUnit::kMillimetre);
  EXPECT_EQ(MessageTexts(journal, "VRNStepMsg.Exp.NoConstructionGeometry").size(), 1);
}

TEST(PartGeometry, GeometricalSetsAreReadAsATreeEvenWhenTheyFormACycle) {
  Sketch s;
  const Refs faces = s.CubeFaces(0, 1);
  const Ref shape = s.Product(s.Representation({s.Solid(faces)}));
  // A set is a shape aspect of the product with a fixed description. Its items hang on it through
  // a property definition and a representation of their own.
  const auto set = [&](const char* name, const Refs& items) {
    Ref aspect = s.Add("SHAPE_ASPECT('", name, "','Varnel Geometric Set',", shape, ",.F.)");
    const Ref property = s.Add("PROPERTY_DEFINITION('','',", aspect, ")");
    s.Add("SHAPE_DEFINITION_REPRESENTATION(", property, ',', s.Representation(items), ")");
    return aspect;
  };
  const auto nest = [&](const Ref& outer, const Ref& inner) {
    s.Add("SHAPE_ASPECT_RELATIONSHIP('','',", outer, ',', inner, ")");
  };
  // The set is drawn before the one that contains it, so the tree cannot simply follow the order
  // of the file.
  const Ref inner = set("inner", {faces[1], faces[2]});
  nest(set("outer", {s.Frame()}), inner);
  const Ref itself = set("itself", {faces[0]});
  // Nested in itself, this set is inside no other one, yet it must still appear, as a root without
  // subsets.
  nest(itself, itself);

  const auto part = ReadPart(s.Read());
  const auto roots = BodyStructureOf(part)->GetSubSets();
  ASSERT_EQ(roots.size(), 2);
  EXPECT_EQ(roots[0]->GetName(), "outer");
  // The outer set holds a mere placement, which is no element.
  EXPECT_TRUE(roots[0]->GetElements().empty());
  const auto elements = roots[0]->GetSubSets().at(0)->GetElements();
  ASSERT_EQ(elements.size(), 2);
  // Labels keep the number of the instance that the geometry was read from, which ties the element
  // back to its face.
  EXPECT_EQ(part->shape.LabelOf(elements[1])->source, NumberOf(faces[2]));
  EXPECT_TRUE(roots[1]->GetSubSets().empty());
}

TEST(BadGeometry, AFaceThatCannotBeReadIsNamedAndTheRestSurvives) {
  using Draw = Ref (*)(Sketch&);
  // Each row pairs a word that the message must contain with a surface that cannot be read. The
  // sphere's radius of 1.E308 units is still a double, but in millimetres it is ten times that and
  // overflows.
  const std::pair<const char*, Draw> surfaces[] = {
      {"FACE_GEOMETRY", [](Sketch&) { return Ref("$"); }},
      {"is no surface", [](Sketch& s) { return s.Circle(1); }},
      {"RADIUS", [](Sketch& s) { return s.Add("SPHERICAL_SURFACE('',", s.Frame(), ",1.E308)"); }},
      {"placement",
       [](Sketch& s) {
         // #1 is a context, not the direction that belongs in the axis's place.
         return s.Add("PLANE('',", s.Add("AXIS2_PLACEMENT_3D('',", s.Point(0, 0, 0), ",#1,$)"),
                      ")");
       }},
      {"defined by itself",
       [](Sketch& s) { return s.Add("OFFSET_SURFACE('',", s.Next(), ",1.,.F.)"); }},
      {"CONTROL_POINTS_LIST",
       [](Sketch& s) {
         const Ref p = s.Point(0, 0, 0);
         // One row has two poles and the other only one, so they form no grid.
         return s.Add("BEZIER_SURFACE('',1,1,", s.List({s.List({p, p}), s.List({p})}),
                      ",.UNSPECIFIED.,.F.,.F.,.F.)");
       }},
  };
  for (const auto& [reason, draw] : surfaces) {
    SCOPED_TRACE(reason);
    Sketch s;
    Refs faces = s.CubeFaces(0, 1);
    // Takes the place of the first cube's sixth face; the second cube stays whole.
    faces[5] = s.Face({}, draw(s));
    const auto part = PartOf(s, {s.Solid(faces), s.Cube(2, 1)});
    ASSERT_EQ(part->losses.size(), 1);
    EXPECT_THAT(part->losses[0].text,
                testing::AllOf(HasSubstr("Face " + faces[5]), HasSubstr(reason)));
    // Two cubes have 12 faces, less the one that was lost.
    EXPECT_EQ(geometry::CountPlaced(part->shape).faces, 11);
    EXPECT_EQ(part->FindFault(), std::nullopt);
    // The volume of a shell with a missing face must not pass as complete.
    EXPECT_FALSE(part->Measured().IsWhole());
  }
}

// Draws two chains of 10,000 levels, one of trimmed curves and one of mapped representations.
// Following either to its end by recursion could exhaust the stack, so reading has to stop at a
// limit and report it.
TEST(BadGeometry, NestingEndsAtTheLimitInWhateverOrderItIsMet) {
  Sketch s;
  Refs curves{s.Circle(1)};
  Ref body = s.Cube(0, 1);
  const Ref frame = s.Frame();
  for (int level = 0; level < 10'000; ++level) {
    curves.push_back(s.Trimmed(curves.back(), 0, 90));
    body = s.Mapped(s.Map(s.Representation({body}), frame), frame);
  }
  // Keeps the circle with its first 99 trims and then the deepest curve, so the reader meets
  // shallow curves it can finish before one whose chain leads back down to them.
  curves.erase(curves.begin() + 100, curves.end() - 1);
  const auto part = PartOf(s, {s.Set(curves), body});
  EXPECT_EQ(part->FindFault(), std::nullopt);
  // The set of curves comes first among the items, so the first loss is about curves and the last
  // about the mapping.
  EXPECT_THAT(part->losses.front().text, HasSubstr("through too many"));
  EXPECT_THAT(part->losses.back().text, HasSubstr("mapped through too many"));
}

TEST(BadGeometry, FortyLevelsThatEachUseTheNextTwiceStayShared) {
  Sketch s;
  const Ref frame = s.Frame();
  Ref shape = s.Representation({s.Cube(0, 1)});
  for (int level = 0; level < 40; ++level) {
    const Ref map = s.Map(shape, frame);
    // Both items use the same map, so each level doubles the number of cubes while adding only a
    // few instances.
    shape = s.Representation({s.Mapped(map, frame), s.Mapped(map, frame)});
  }
  s.Product(shape);
  const Scratch scratch;
  WritePart(ReadPart(s.Read()), scratch / "out.stp", StepEdition::kAp242, OutputUnit::kMillimetre);
  const auto part = ReadPart(ReadFile(scratch / "out.stp"));
  // One cube is stored, though it is placed 2 to the power 40 times. Expanding the levels into
  // copies would need over a million million solids.
  EXPECT_EQ(part->shape.faces.size(), 6);
  EXPECT_EQ(geometry::CountPlaced(part->shape).solids, std::uint64_t{1} << 40);
}

TEST(BadGeometry, ARepresentationMappedIntoItselfIsReported) {
  Sketch s;
  const Ref cube = s.Cube(0, 1);
  const Ref frame = s.Frame();
  // Next(2) skips the map and the mapped item and names the representation that PartOf adds right
  // after them, which closes the cycle. No other instance may be added in between.
  const Ref item = s.Mapped(s.Map(s.Next(2), frame), frame);
  EXPECT_THAT(PartOf(s, {cube, item})->losses.at(0).text, HasSubstr("mapped into itself"));
}

TEST(BadGeometry, ASolidThatNothingLeadsToIsADefectOfAnEmptyPart) {
  Sketch s;
  // The cube is in the file, but no representation lists it.
  const Ref cube = s.Cube(0, 1);
  const Journal journal;
  // A placement alone makes no part, so the result is null; the message has to name the solid that
  // was passed over.
  EXPECT_FALSE(PartOf(s, {s.Frame()}));
  EXPECT_EQ(journal.Worst(), Severity::kDefect);
  EXPECT_THAT(journal.messages.at(0).text, HasSubstr(cube));
}

// A cube of 20 mm whose plain faces are polygons wound either way, which the shell's other faces
// set right; each polygon ends with its first point again, as that point or as another one at its
// place. The side of no length that this would add joins no neighbour, and without it the faces
// could not be set right.
TEST(BadGeometry, APolygonThatEndsWithItsFirstPointAgainIsTheClosedPolygon) {
  // The bits of a corner's number are its coordinates.
  constexpr std::array<std::array<int, 4>, 6> kLoops{
      {{1, 0, 2, 3}, {5, 4, 6, 7}, {1, 5, 4, 0}, {3, 7, 6, 2}, {2, 6, 4, 0}, {3, 1, 5, 7}}};
  // Corner 5, binary 101, lies at (20, 0, 20).
  const auto corner = [](int i) {
    return VRNMathPoint{20.0 * (i & 1), 20.0 * (i >> 1 & 1), 20.0 * (i >> 2)};
  };
  const Scratch folder;
  for (const bool same_point : {true, false}) {
    SCOPED_TRACE(same_point ? "the same point" : "another point at its place");
    StepBuilder file;
    std::array<std::string, 8> corners;
    for (int i = 0; i < 8; ++i) corners[i] = file.Point(corner(i));
    std::string faces;
    std::string first_loop;
    for (const std::array<int, 4>& loop : kLoops) {
      std::string points;
      for (const int i : loop) points += corners[i] + ',';
      // Either the instance of the first corner once more or a new instance with equal
      // coordinates, so comparing instances alone would miss the second case.
      points += same_point ? corners[loop[0]] : file.Point(corner(loop[0]));
      const std::string polygon = file.Add("POLY_LOOP('',(" + points + "))");
      if (first_loop.empty()) first_loop = polygon;
      faces +=
          ',' + file.Add("FACE('',(" + file.Add("FACE_OUTER_BOUND(''," + polygon + ",.T.)") + "))");
    }
    const BuiltProduct part = file.Product("cube");
    file.AddItem(part, file.Add("FACETED_BREP(''," +
                                file.Add("CLOSED_SHELL('',(" + faces.substr(1) + "))") + ')'));
    // Changes the representation's type in the text already built, to match the faceted solid that
    // it now holds.
    file.Edit(part.representation, "SHAPE_", "FACETED_BREP_SHAPE_");
    // The volume of 20 * 20 * 20 that --validate compares with the measured one.
    file.State(part.shape, "geometric validation property", file.Measure("VOLUME", 8000));
    const std::string path = folder.Write("cube.stp", file.Text());

    const std::string converted = folder / "converted.stp";
    // The order matters: the pass over the original writes the converted file, which the second
    // pass then opens.
    for (const std::string& source : {path, converted}) {
      const ProgramResult result = RunPelorin({"open", source, "--json", "--validate"});
      EXPECT_EQ(result.exit_code, 0) << result.err;
      const auto json = nlohmann::json::parse(result.out);
      EXPECT_NEAR(json["totals"]["volume"].get<double>(), 8000, 1e-6);
      EXPECT_EQ(json["validation"], "passed");
      // The note belongs to the original only; the converted file must no longer repeat the point.
      EXPECT_EQ(result.err.find("first point again") != std::string::npos, source == path);
      EXPECT_THAT(result.err, testing::Not(HasSubstr("does not close")));
      if (source == path) {
        // Six polygons, one for each face, are gathered into one message that names the first.
        EXPECT_THAT(result.err, HasSubstr("A polygon ends with its first point again, which is "
                                          "read once (6 times, first in " +
                                          first_loop + ")."));
        // Stops the test on failure, since the next pass needs the converted file.
        ASSERT_EQ(RunPelorin({"convert", path, converted, "--validate"}).exit_code, 0);
      }
    }
  }
}

TEST(PartWriter, ReportsLossesAlwaysAndMeasuresOnlyWhenValidating) {
  Sketch s;
  // A sphere of radius 0 can be read but not measured, whereas the BLOCK below is lost while
  // reading. The two take different paths to the journal.
  const Ref flat = s.Add("SPHERICAL_SURFACE('',", s.Frame(), ",0.)");
  const Ref unknown = s.Add("BLOCK('',", s.Frame(), ",1.,1.,1.)");
  const VRNDocument_var source = VRNDocumentServices::New(kPartType);
  source->content.exact = PartOf(s, {s.Cube(0, 1), unknown, s.Solid({s.Face({}, flat)})});

  for (const bool validating : {false, true}) {
    const TestSettings settings;
    settings.validation.level = validating ? ValidationSettings::kOn : 0;
    const Journal journal;
    // The last properties outlive a single export, so they are cleared before each pass to show
    // what this one sets.
    VRNDXGvp::InitLastGeometricProperties();
    const auto writer = NewLateTyped<VRNIExchangeOutputDocument>(kPartType);
    ASSERT_EQ(writer->Import(source), S_OK);
    // The export hands on the very same part, not a copy.
    EXPECT_EQ(Var<VRNIExchangeResultDocument>(writer)->GetResultDocument()->content.exact,
              source->content.exact);
    EXPECT_THAT(MessageTexts(journal, "VRNStepMsg.Imp.GeometryLost"),
                ElementsAre(HasSubstr(unknown)));
    EXPECT_EQ(MessageTexts(journal, "VRNStepMsg.Imp.GeometryNotMeasured").size(),
              validating ? 1 : 0);
    // Measured properties exist only when validating, and the sphere that cannot be measured then
    // makes the status a failure.
    EXPECT_EQ(VRNDXGvp::GetLastGeometricProperties().IsInitialized(), validating);
    EXPECT_EQ(VRNDXGvp::LastPropertiesStatus(),
              validating ? ValidationStatus::kFailed : ValidationStatus::kNone);
  }
}

}  // namespace
}  // namespace pelorin
