#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/document/mesh.h"
#include "host/document/totals.h"
#include "host/exchange/interfaces.h"
#include "host/exchange/tessellation.h"
#include "support/imported.h"
#include "support/programs.h"
#include "support/settings.h"
#include "support/step_builder.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr double kInch = 25.4;
constexpr double kSquareInch = kInch * kInch;

// One part in inches whose shape is a tessellated representation of the items #100 and on.
std::string PartWith(const std::string& items, const std::string& roots) {
  return R"(ISO-10303-21;
HEADER;
FILE_DESCRIPTION((''),'2;1');
FILE_NAME('mesh.stp','2026-01-01T00:00:00',(''),(''),'','','');
FILE_SCHEMA(('AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF { 1 0 10303 442 1 1 4 }'));
ENDSEC;
DATA;
#1=APPLICATION_CONTEXT('managed model based 3d engineering');
#2=APPLICATION_PROTOCOL_DEFINITION('international standard','ap242_managed_model_based_3d_engineering',2014,#1);
#3=PRODUCT_CONTEXT('',#1,'mechanical');
#4=PRODUCT('mesh','mesh','',(#3));
#6=PRODUCT_DEFINITION_FORMATION('1','',#4);
#7=PRODUCT_DEFINITION_CONTEXT('part definition',#1,'design');
#8=PRODUCT_DEFINITION('design','',#6,#7);
#9=PRODUCT_DEFINITION_SHAPE('','',#8);
#10=(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.));
#11=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#10);
#12=DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.);
#13=(CONVERSION_BASED_UNIT('INCH',#11) LENGTH_UNIT() NAMED_UNIT(#12));
#14=(NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.));
#15=(NAMED_UNIT(*) SI_UNIT($,.STERADIAN.) SOLID_ANGLE_UNIT());
#16=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.0001),#13,'distance_accuracy_value','');
#17=(GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#16))
  GLOBAL_UNIT_ASSIGNED_CONTEXT((#13,#14,#15)) REPRESENTATION_CONTEXT('mesh','3D'));
#18=COORDINATES_LIST('',4,((0.,0.,0.),(1.,0.,0.),(1.,1.,0.),(0.,1.,0.)));
#26=TESSELLATED_SHAPE_REPRESENTATION('mesh',()" +
         roots + R"(),#17);
#27=SHAPE_DEFINITION_REPRESENTATION(#9,#26);
)" + items +
         R"(
ENDSEC;
END-ISO-10303-21;
)";
}

// A square inch of two triangles, on the points of #18.
std::string Square(int label) {
  return Concat('#', label, "=TRIANGULATED_FACE('',#18,4,((0.,0.,1.)),$,(),((1,2,3),(1,3,4)));\n");
}

const MeshTree& MeshOf(const Imported& imported) {
  return *imported.Instance({0}).GetShapeDocument()->content.mesh;
}

TEST(TessellationImport, TheCorpusCubeHasItsTrianglesAreaCentroidAndColours) {
  REQUIRE_TEST_DATA();
  const Imported imported(Corpus("tessellated_cube_inch_ap242.stp"));
  ASSERT_TRUE(imported.document);
  // From expected.json.
  EXPECT_EQ(CountContent(*imported.document).triangles, 12);
  const MassProperties mass = MeasureContent(*imported.document);
  EXPECT_NEAR(mass.area, 3870.96, 0.01);
  EXPECT_NEAR(Distance(mass.centroid, {38.1, 63.5, 88.9}), 0, 1e-4);

  const MeshTree& mesh = MeshOf(imported);
  ASSERT_EQ(mesh.bodies.size(), 1);
  const MeshBody& cube = mesh.bodies[0];
  EXPECT_EQ(cube.kind, MeshBodyKind::kSolid);
  EXPECT_EQ(cube.style.surface->colour, (Colour{1, 0, 0}));
  ASSERT_EQ(cube.faces.size(), 6);
  // Only the top face, #20, is blue.
  for (const MeshFace& face : cube.faces) {
    EXPECT_EQ(face.style.has_value(), face.id == 20);
    if (face.style) {
      EXPECT_EQ(face.style->colour, (Colour{0, 0, 1}));
    }
  }
}

TEST(TessellationImport, StatedValidationPropertiesPassAndAFalsifiedAreaFails) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const std::string right = Corpus("tessellated_cube_inch_ap242.stp");
  std::string text = ReadWholeFile(right);
  text.replace(text.find("AREA_MEASURE(6.)"), 16, "AREA_MEASURE(6.5)");
  const std::string wrong = folder.Write("wrong.stp", text);
  const std::string converted = folder / "converted.stp";
  ASSERT_EQ(RunPelorin({"convert", right, converted, "--validate"}).exit_code, 0);

  for (const std::string& path : {right, converted}) {
    const ProgramResult result = RunPelorin({"open", path, "--json", "--validate"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["validation"], "passed");
    EXPECT_EQ(json["totals"]["triangles"], 12);
    EXPECT_NEAR(json["totals"]["area"].get<double>(), 3870.96, 0.01);
  }
  const ProgramResult result = RunPelorin({"open", wrong, "--json", "--validate"});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_EQ(nlohmann::json::parse(result.out)["validation"], "failed");
}

// A stated count is read in each form that a file gives it in; one that is no whole number in
// range is stated all the same, fails, and is said to be what it is. So is one that is stated
// again otherwise, and a centroid that is no point.
TEST(TessellationImport, AStatedFacetCountIsReadInEveryFormAndOneThatIsNoCountFails) {
  struct Case {
    std::string value;  // of the items that state two facets, those of the square, parted by |
    std::string said;
  };
  const Case cases[] = {
      {"INTEGER_REPRESENTATION_ITEM('number of facets',2)", "off by 0 (0 %)"},
      {"INTEGER_REPRESENTATION_ITEM('number of facets',2.)", "off by 0 (0 %)"},
      {"VALUE_REPRESENTATION_ITEM('number of facets',COUNT_MEASURE(2.))", "off by 0 (0 %)"},
      {"VALUE_REPRESENTATION_ITEM('number of facets',COUNT_MEASURE(3.))", "off by 1 "},
      // A count given as a length is read by its name, and is no length of curves.
      {"VALUE_REPRESENTATION_ITEM('number of facets',LENGTH_MEASURE(2.))", "off by 0 (0 %)"},
      {"INTEGER_REPRESENTATION_ITEM('number of facets','two')", "the stated count is not a number"},
      {"INTEGER_REPRESENTATION_ITEM('number of facets',$)", "the stated count is not a number"},
      {"VALUE_REPRESENTATION_ITEM('number of facets',DESCRIPTIVE_MEASURE('two'))",
       "the stated count is not a number"},
      // A mesh may have more facets than an int holds, but no count is beyond 64 bits or below 0.
      {"INTEGER_REPRESENTATION_ITEM('number of facets',3.E9)", "Facets:                3000000000"},
      {"INTEGER_REPRESENTATION_ITEM('number of facets',1.E19)",
       "the stated count is a number out of range"},
      {"INTEGER_REPRESENTATION_ITEM('number of facets',-2)",
       "the stated count is a number out of range"},
      {"INTEGER_REPRESENTATION_ITEM('number of facets',1.5)",
       "the stated count is not a whole number"},
      {"VALUE_REPRESENTATION_ITEM('number of facets',COUNT_MEASURE(1.9999999))",
       "the stated count is not a whole number"},
      {"REAL_REPRESENTATION_ITEM('number of facets',2.)", "off by 0 (0 %)"},
      {"REAL_REPRESENTATION_ITEM('number of facets',2.5)",
       "the stated count is not a whole number"},
      {"DESCRIPTIVE_REPRESENTATION_ITEM('number of facets','2')",
       "the stated count is not a number"},
      {"INTEGER_REPRESENTATION_ITEM('number of facets',2)|"
       "INTEGER_REPRESENTATION_ITEM('number of facets',2)",
       "off by 0 (0 %)"},
      {"INTEGER_REPRESENTATION_ITEM('number of facets',3)|"
       "VALUE_REPRESENTATION_ITEM('number of facets',COUNT_MEASURE(2.))",
       "Facets:                the stated counts differ"},
      {"INTEGER_REPRESENTATION_ITEM('number of facets',2)|CARTESIAN_POINT('centre "
       "point',(0.5,0.5))",
       "Centroid:              the stated value is not a number"},
      {"DESCRIPTIVE_REPRESENTATION_ITEM('tessellated surface area','1')",
       "the stated value is not a number"},
      {"VALUE_REPRESENTATION_ITEM('tessellated surface area',LENGTH_MEASURE(1.))",
       "the stated value is not a number"},
      {"VALUE_REPRESENTATION_ITEM('tessellated surface area',AREA_MEASURE(1.))|"
       "VALUE_REPRESENTATION_ITEM('tessellated surface area',AREA_MEASURE(2.))",
       "the stated values differ"},
      {"CARTESIAN_POINT('tessellated surface centre point',(0.5,0.5,0.))|"
       "CARTESIAN_POINT('tessellated surface centre point',(0.5,0.6,0.))",
       "Centroid:              the stated values differ"},
  };
  const Scratch folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string items;
    std::string labels;
    int label = 105;
    for (const std::string_view item : Split(c.value, "|")) {
      labels += Concat(labels.empty() ? "" : ",", '#', ++label);
      items += Concat('#', label, '=', item, ";\n");
    }
    const std::string path = folder.Write(
        "stated.stp",
        PartWith(Concat(Square(100), "#101=TESSELLATED_SHELL('',(#100),$);\n", items,
                        "#103=REPRESENTATION('',(", labels, "),#17);\n",
                        "#104=PROPERTY_DEFINITION('tessellated validation property','',#9);\n",
                        "#105=PROPERTY_DEFINITION_REPRESENTATION(#104,#103);\n"),
                 "#101"));
    const std::string report = folder / "report.txt";
    const ProgramResult result = RunPelorin({"open", path, "--validate", "--report", report});
    const bool passes = c.said.starts_with("off by 0");
    EXPECT_EQ(result.exit_code, passes ? 0 : 3) << result.err;
    const std::string text = ReadWholeFile(report);
    EXPECT_THAT(text,
                HasSubstr(passes ? "TVP check of mesh: passed" : "TVP check of mesh: FAILED"));
    EXPECT_THAT(text, HasSubstr(c.said));
  }
}

// A mesh in a unit that cannot be read is in millimetres, and says so as a body does.
TEST(TessellationImport, AMeshInAUnitThatCannotBeReadIsInMillimetresAndSaysSo) {
  const std::pair<std::string, double> cases[] = {
      {"LENGTH_MEASURE(25.4)", kSquareInch},
      {"LENGTH_MEASURE('25.4')", 1},
      {"LENGTH_MEASURE(.T.)", 1},
      {"(#1)", 1},
  };
  const Scratch folder;
  for (const auto& [factor, area] : cases) {
    SCOPED_TRACE(factor);
    std::string text = PartWith(Square(100) + "#101=TESSELLATED_SHELL('',(#100),$);\n", "#101");
    text.replace(text.find("LENGTH_MEASURE(25.4)"), 20, factor);
    const ProgramResult result =
        RunPelorin({"open", folder.Write("unit.stp", text), "--json", "--validate"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NEAR(nlohmann::json::parse(result.out)["totals"]["area"].get<double>(), area,
                area * 1e-6);
    EXPECT_EQ(result.err.find("millimetres are assumed") != std::string::npos, area == 1);
  }
}

// So is one in an angle unit that cannot be read: the degree of its name, else the radian. The cone
// opens at 45 of whichever it is.
TEST(TessellationImport, AMeshInAnAngleUnitThatCannotBeReadIsInTheUnitOfItsName) {
  struct Case {
    std::string name, factor;
    double semi_angle;
    std::string said;
  };
  const Case cases[] = {
      {"DEGREE", "0.0174532925199433", std::numbers::pi / 4, ""},
      {"DEGREE", "0.", std::numbers::pi / 4,
       "Representation #26 has an angle unit that cannot be read; degrees are assumed, as its "
       "name \"DEGREE\" says."},
      {"DEGREE", "'one'", std::numbers::pi / 4, "as its name \"DEGREE\" says"},
      {"ANGLE", "-0.0174532925199433", 45,
       "Representation #26 has an angle unit that cannot be read; radians are assumed."},
  };
  const Scratch folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    const std::string items =
        Concat("#19=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(", c.factor, "),#20);\n",
               "#20=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n",
               "#21=DIMENSIONAL_EXPONENTS(0.,0.,0.,0.,0.,0.,0.);\n",
               "#30=AXIS2_PLACEMENT_3D('',#31,$,$);\n#31=CARTESIAN_POINT('',(0.,0.,2.));\n",
               "#32=CONICAL_SURFACE('',#30,1.,45.);\n",
               "#100=TRIANGULATED_FACE('',#18,4,((0.,0.,1.)),#32,(),((1,2,3),(1,3,4)));\n",
               "#101=TESSELLATED_SHELL('',(#100),$);\n");
    std::string text = PartWith(items, "#101");
    const std::string radian = "#14=(NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.));";
    text.replace(text.find(radian), radian.size(),
                 Concat("#14=(CONVERSION_BASED_UNIT('", c.name,
                        "',#19)NAMED_UNIT(#21)PLANE_ANGLE_UNIT());"));
    const std::string path = folder.Write("angle.stp", text);
    const ProgramResult result = RunPelorin({"open", path});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    if (c.said.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_THAT(result.err, HasSubstr(c.said));
    }
    const Imported imported(path);
    ASSERT_TRUE(imported.document);
    const MeshFace& face = MeshOf(imported).bodies.at(0).faces.at(0);
    ASSERT_TRUE(face.surface);
    EXPECT_NEAR(face.surface->semi_angle, c.semi_angle, 1e-12);
  }
}

// An index with a fraction is no index, and is not truncated to one: its face is left out.
TEST(TessellationImport, AnIndexWithAFractionLeavesItsFaceOut) {
  const std::pair<std::string, int> cases[] = {{"(1,2,3)", 2}, {"(1,2,3.)", 2}, {"(1,2,3.7)", 0}};
  const Scratch folder;
  for (const auto& [triangle, triangles] : cases) {
    SCOPED_TRACE(triangle);
    std::string square = Square(100);
    square.replace(square.find("(1,2,3)"), 7, triangle);
    const std::string path = folder.Write(
        "index.stp", PartWith(square + "#101=TESSELLATED_SHELL('',(#100),$);\n", "#101"));
    const ProgramResult result = RunPelorin({"open", path, "--json"});
    EXPECT_EQ(result.exit_code, triangles == 2 ? 0 : 3) << result.err;
    EXPECT_EQ(nlohmann::json::parse(result.out)["totals"]["triangles"], triangles);
    EXPECT_EQ(result.err.find("is left out") != std::string::npos, triangles == 0);
  }
}

// A count that a body and the part state is compared wherever it stands: 0 is a statement, and
// one beyond what is read for a body is said to be out of range, not cut down.
TEST(TessellationImport, AStatedFacetCountOfABodyIsComparedAndListedWhateverItIs) {
  struct Case {
    std::string count;
    std::string body;  // the body's check
    std::string part;  // what the part lists as stated
  };
  const Case cases[] = {
      {"2", "TESSELLATED_SHELL #101: passed", "Facets:                2"},
      {"0", "TESSELLATED_SHELL #101: FAILED", "Facets:                0"},
      {"5.E9", "the stated count is a number out of range", "Facets:                5000000000"},
  };
  const Scratch folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const std::string stated =
        "#106=INTEGER_REPRESENTATION_ITEM('number of facets'," + c.count +
        ");\n"
        "#102=SHAPE_ASPECT('','',#9,.F.);\n"
        "#103=PROPERTY_DEFINITION('','Shape for Validation Properties',#102);\n"
        "#104=SHAPE_REPRESENTATION('',(#101),#17);\n"
        "#105=SHAPE_DEFINITION_REPRESENTATION(#103,#104);\n"
        "#107=PROPERTY_DEFINITION('tessellated validation property','',#102);\n"
        "#108=REPRESENTATION('',(#106),#17);\n"
        "#109=PROPERTY_DEFINITION_REPRESENTATION(#107,#108);\n"
        "#110=PROPERTY_DEFINITION('tessellated validation property','',#9);\n"
        "#111=REPRESENTATION('',(#106),#17);\n"
        "#112=PROPERTY_DEFINITION_REPRESENTATION(#110,#111);\n";
    const std::string path = folder.Write(
        "stated.stp",
        PartWith(Square(100) + "#101=TESSELLATED_SHELL('',(#100),$);\n" + stated, "#101"));
    const std::string report = folder / "report.txt";
    const ProgramResult result = RunPelorin({"open", path, "--validate", "--report", report});
    EXPECT_EQ(result.exit_code, c.count == "2" ? 0 : 3) << result.err;
    const std::string text = ReadWholeFile(report);
    EXPECT_THAT(text, HasSubstr(c.body));
    EXPECT_THAT(text.substr(text.find("Stated in the file:")), HasSubstr(c.part));
  }
}

TEST(TessellationImport, ARepositionedSetIsPlacedInTheFileUnitWithTheDefaultAxes) {
  const Scratch folder;
  const Imported imported(folder.Write(
      "moved.stp",
      PartWith(Square(100) +
                   "#101=TESSELLATED_SHELL('',(#100),$);\n"
                   "#102=CARTESIAN_POINT('',(1.,2.,3.));\n"
                   "#103=AXIS2_PLACEMENT_3D('',#102,$,$);\n"
                   "#104=(GEOMETRIC_REPRESENTATION_ITEM() REPOSITIONED_TESSELLATED_ITEM(#103)"
                   " REPRESENTATION_ITEM('moved') TESSELLATED_GEOMETRIC_SET((#101))"
                   " TESSELLATED_ITEM());\n",
               "#104")));
  ASSERT_TRUE(imported.document);
  const MeshMeasures& measures = MeshOf(imported).Measured();
  EXPECT_EQ(measures.facets, 2);
  EXPECT_NEAR(measures.area, kSquareInch, 1e-3);
  EXPECT_NEAR(Distance(measures.box.min, VRNMathPoint{1, 2, 3} * kInch), 0, 1e-4);
  EXPECT_NEAR(Distance(measures.box.max, VRNMathPoint{2, 3, 3} * kInch), 0, 1e-4);
}

// A set placed beyond single precision, once in mm or already in the file, is refused as a face
// with such a point is; one within it keeps the digits of a double.
TEST(TessellationImport, ASetPlacedBeyondSinglePrecisionIsLeftOutAndNoneIsMovedOrRounded) {
  const Scratch folder;
  std::string items = Square(100) + "#101=TESSELLATED_SHELL('',(#100),$);\n";
  std::string roots;
  const std::vector<std::string> origins = {"1.E300", "1.E307", "1000000.1"};
  for (size_t i = 0; i < origins.size(); ++i) {
    const int label = 110 + 3 * static_cast<int>(i);
    items += Concat('#', label, "=CARTESIAN_POINT('',(", origins[i], ",0.,0.));\n#", label + 1,
                    "=AXIS2_PLACEMENT_3D('',#", label, ",$,$);\n#", label + 2,
                    "=(GEOMETRIC_REPRESENTATION_ITEM() REPOSITIONED_TESSELLATED_ITEM(#", label + 1,
                    ") REPRESENTATION_ITEM('') TESSELLATED_GEOMETRIC_SET((#101)) "
                    "TESSELLATED_ITEM());\n");
    roots += Concat(i == 0 ? "" : ",", '#', label + 2);
  }
  const Imported imported(folder.Write("far.stp", PartWith(items, roots)));
  ASSERT_TRUE(imported.document);
  EXPECT_EQ(std::ranges::count(imported.Said(), "MeshItemLost"), 2);
  EXPECT_EQ(imported.journal.Worst(), Severity::kDefect);
  const MeshMeasures& measures = MeshOf(imported).Measured();
  EXPECT_EQ(measures.facets, 2);
  EXPECT_NEAR(measures.box.min.x, 1000000.1 * kInch, 1e-6);
}

TEST(TessellationImport, UnsoundFacesAndSetsAreReportedAndTheSoundOnesArrive) {
  const Scratch folder;
  const std::string items =
      Square(100) +
      "#101=TRIANGULATED_FACE('index 99',#18,4,(),$,(),((1,2,99)));\n"
      "#102=TRIANGULATED_FACE('index 0',#18,4,(),$,(),((0,2,3)));\n"
      "#103=COMPLEX_TRIANGULATED_FACE('bad pnindex',#18,3,(),$,(1,2,7),((1,2,3)),());\n"
      "#104=TRIANGULATED_FACE('no coordinates',#99,4,(),$,(),((1,2,3)));\n"
      "#105=COMPLEX_TRIANGULATED_FACE('bad fan',#18,4,(),$,(),(),((1,2,5)));\n"
      "#110=TESSELLATED_SOLID('',(#100,#101,#102,#103,#104,#105),$);\n"
      "#111=TESSELLATED_GEOMETRIC_SET('holds itself',(#111,#112));\n"
      "#112=TESSELLATED_GEOMETRIC_SET('holds its parent',(#111));\n";
  const Imported imported(folder.Write("bad.stp", PartWith(items, "#110,#111")));
  ASSERT_TRUE(imported.document);
  EXPECT_EQ(MeshOf(imported).Measured().facets, 2);
  EXPECT_NEAR(MeshOf(imported).Measured().area, kSquareInch, 1e-3);
  const std::vector<std::string> said = imported.Said();
  EXPECT_EQ(std::ranges::count(said, "MeshItemLost"), 5);
  EXPECT_THAT(said, Contains("MeshContainsItself"));
}

// Two facets stated for the shell #101, and for the part.
const std::string kTwoFacetsStated =
    "#106=INTEGER_REPRESENTATION_ITEM('number of facets',2);\n"
    "#102=SHAPE_ASPECT('','',#9,.F.);\n"
    "#103=PROPERTY_DEFINITION('','Shape for Validation Properties',#102);\n"
    "#104=SHAPE_REPRESENTATION('',(#101),#17);\n"
    "#105=SHAPE_DEFINITION_REPRESENTATION(#103,#104);\n"
    "#107=PROPERTY_DEFINITION('tessellated validation property','',#102);\n"
    "#108=REPRESENTATION('',(#106),#17);\n"
    "#109=PROPERTY_DEFINITION_REPRESENTATION(#107,#108);\n"
    "#110=PROPERTY_DEFINITION('tessellated validation property','',#9);\n"
    "#111=REPRESENTATION('',(#106),#17);\n"
    "#112=PROPERTY_DEFINITION_REPRESENTATION(#110,#111);\n";

// An item whose members or triangles cannot be read, as one whose name is left out, so that its
// members take the name's place, or a face whose triangles are `$` or `()`, is left out and said to
// be, once, as a body of exact geometry is; what the file states of the item and of the part is
// compared with what was read.
TEST(TessellationImport, AnItemThatHoldsNothingThatCanBeReadIsLeftOutAndItsStatedCountFails) {
  struct Case {
    std::string items;
    std::string root;
    std::string said;  // empty where all is read
    int triangles = 0;
  };
  const std::string square = Square(100);
  const std::string nameless_square =
      "#100=TRIANGULATED_FACE(#18,4,((0.,0.,1.)),$,(),((1,2,3),(1,3,4)));\n";
  const std::string shell = "#101=TESSELLATED_SHELL('',(#100),$);\n";
  const std::string face_lost = "The tessellated item #100 is left out: its points or indexes";
  const std::string set_lost = "The tessellated item #101 is left out: its points or indexes";
  const Case cases[] = {
      {square + shell, "#101", "", 2},
      {square + "#101=TESSELLATED_SHELL((#100),$);\n", "#101",
       "The tessellated item #101 (TESSELLATED_SHELL) is left out: it holds nothing that can be "
       "read."},
      {square + "#101=TESSELLATED_SOLID((#100),$);\n", "#101",
       "The tessellated item #101 (TESSELLATED_SOLID) is left out"},
      // The set loses the sound shell that it would hold.
      {square + shell + "#113=TESSELLATED_GEOMETRIC_SET((#101));\n", "#113",
       "The tessellated item #113 (TESSELLATED_GEOMETRIC_SET) is left out"},
      // Its only face lost, the shell holds nothing either.
      {nameless_square + shell, "#101",
       "The tessellated item #101 (TESSELLATED_SHELL) is left out"},
      // A face or a set that lists no triangle that can be read covers nothing.
      {"#100=TRIANGULATED_FACE('',#18,4,((0.,0.,1.)),$,(),$);\n" + shell, "#101", face_lost},
      {"#100=TRIANGULATED_FACE('',#18,4,((0.,0.,1.)),$,(),());\n" + shell, "#101", face_lost},
      {"#100=COMPLEX_TRIANGULATED_FACE('',#18,4,((0.,0.,1.)),$,(),$,());\n" + shell, "#101",
       face_lost},
      {"#100=COMPLEX_TRIANGULATED_FACE('',#18,4,((0.,0.,1.)),$,(),(),());\n" + shell, "#101",
       face_lost},
      // Strips that cannot be read are lost geometry, whatever fans the face has besides.
      {"#100=COMPLEX_TRIANGULATED_FACE('',#18,4,((0.,0.,1.)),$,(),$,((1,2,3,4)));\n" + shell,
       "#101", face_lost},
      {"#100=COMPLEX_TRIANGULATED_FACE('',#18,4,((0.,0.,1.)),$,(),(),((1,2,3,4)));\n" + shell,
       "#101", "", 2},
      {"#101=TRIANGULATED_SURFACE_SET('',#18,4,((0.,0.,1.)),(),$);\n", "#101", set_lost},
      {"#101=COMPLEX_TRIANGULATED_SURFACE_SET('',#18,4,((0.,0.,1.)),(),$,$);\n", "#101", set_lost},
      {"#101=TRIANGULATED_SURFACE_SET(#18,4,((0.,0.,1.)),(),((1,2,3),(1,3,4)));\n", "#101",
       set_lost},
      // The shell keeps the face that can be read, and is short of the other.
      {square + "#99=TRIANGULATED_FACE('',#18,4,((0.,0.,1.)),$,(),$);\n" +
           "#101=TESSELLATED_SHELL('',(#100,#99),$);\n",
       "#101", "The tessellated item #99 is left out: its points or indexes", 2},
  };
  const Scratch folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    const std::string path = folder.Write("lost.stp", PartWith(c.items + kTwoFacetsStated, c.root));
    const ProgramResult result = RunPelorin({"open", path, "--json", "--validate"});
    const bool lost = !c.said.empty();
    EXPECT_EQ(result.exit_code, lost ? 3 : 0) << result.err;
    const auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["totals"]["triangles"], c.triangles);
    EXPECT_EQ(json["validation"], c.triangles == 2 ? "passed" : "failed");
    if (!lost) continue;
    // Said with the name of the file, as the reader's warnings are, and once for each item.
    EXPECT_THAT(result.err, HasSubstr("pelorin: error: lost.stp: " + c.said));
    std::vector<std::string> items_said;
    std::istringstream lines(result.err);
    for (std::string line; std::getline(lines, line);) {
      constexpr std::string_view kItem = "The tessellated item #";
      const size_t at = line.find(kItem);
      if (at == std::string::npos) continue;
      items_said.push_back(line.substr(at, line.find(' ', at + kItem.size()) - at));
    }
    std::ranges::sort(items_said);
    EXPECT_EQ(std::ranges::adjacent_find(items_said), items_said.end()) << result.err;
    EXPECT_EQ(RunPelorin({"convert", path, folder / "lost.stpx"}).exit_code, 3);
    // A graphic file holds the mesh alone: without one, none is written.
    EXPECT_EQ(RunPelorin({"convert", path, folder / "lost.wvr"}).exit_code,
              c.triangles > 0 ? 3 : 1);
  }
}

// A set of curves is read only inside a wire; one that the shape holds itself is named as left out,
// as geometry that is lost.
TEST(TessellationImport, ACurveSetOutsideAWireIsLeftOutAndNamed) {
  const Scratch folder;
  const std::string items = Square(100) +
                            "#101=TESSELLATED_SHELL('',(#100),$);\n"
                            "#102=TESSELLATED_CURVE_SET('',#18,((1,2,3)));\n"
                            "#103=AXIS2_PLACEMENT_3D('',#104,$,$);\n"
                            "#104=CARTESIAN_POINT('',(0.,0.,0.));\n";
  const Imported imported(folder.Write("curves.stp", PartWith(items, "#101,#102,#103")));
  ASSERT_TRUE(imported.document);
  EXPECT_EQ(MeshOf(imported).Measured().facets, 2);
  EXPECT_THAT(imported.Said(), ElementsAre("MeshItemNotRead"));
  ASSERT_FALSE(imported.journal.messages.empty());
  EXPECT_THAT(imported.journal.messages[0].text,
              AllOf(HasSubstr("#102"), HasSubstr("TESSELLATED_CURVE_SET")));
  EXPECT_EQ(imported.journal.Worst(), Severity::kDefect);
}

// A line or a point set ends before the first index that names no point; one that names none is
// reported.
TEST(TessellationImport, LinesAndPointSetsEndBeforeAnIndexOutOfRange) {
  const Scratch folder;
  const std::string items =
      "#100=TESSELLATED_EDGE('',#18,$,(1,2,99,3));\n"
      "#101=TESSELLATED_WIRE('',(#100),$);\n"
      "#102=TESSELLATED_POINT_SET('',#18,(1,3,99,4));\n"
      "#103=TESSELLATED_POINT_SET('none',#18,(99));\n";
  const Imported imported(folder.Write("ends.stp", PartWith(items, "#101,#102,#103")));
  ASSERT_TRUE(imported.document);
  const MeshTree& mesh = MeshOf(imported);
  ASSERT_EQ(mesh.bodies.size(), 2);
  ASSERT_EQ(mesh.bodies[0].lines.size(), 1);
  EXPECT_EQ(mesh.bodies[0].lines[0].points.size(), 2);
  EXPECT_NEAR(mesh.Measured().length, kInch, 1e-4);
  const std::vector<VRNMathPoint>& points = mesh.bodies[1].points;
  ASSERT_EQ(points.size(), 2);
  EXPECT_NEAR(Distance(points[1], {kInch, kInch, 0}), 0, 1e-5);
  EXPECT_EQ(std::ranges::count(imported.Said(), "MeshItemLost"), 1);
}

// Thirty levels of sets that each hold the next one twice place a shell of two triangles 2^30
// times: each set is read once, and placed by both of its users.
TEST(TessellationImport, SetsHeldTwiceAreReadOnceAndCountedWhereverTheyArePlaced) {
  const Scratch folder;
  std::string items = Square(100) + "#101=TESSELLATED_SHELL('',(#100),$);\n";
  constexpr int kLevels = 30;
  for (int level = 0; level < kLevels; ++level) {
    items += Concat('#', 200 + level, "=TESSELLATED_GEOMETRIC_SET('',(#", 201 + level, ",#",
                    201 + level, "));\n");
  }
  items += Concat('#', 200 + kLevels, "=TESSELLATED_GEOMETRIC_SET('',(#101));\n");
  const Imported imported(folder.Write("many.stp", PartWith(items, "#200")));
  ASSERT_TRUE(imported.document);
  EXPECT_THAT(imported.Said(), Not(Contains("MeshTooBig")));
  const MeshTree& mesh = MeshOf(imported);
  // The representation, the sets and the shell.
  EXPECT_EQ(mesh.nodes.size(), kLevels + 3);
  EXPECT_EQ(mesh.Measured().facets, std::uint64_t{2} << kLevels);
  EXPECT_EQ(CountContent(*imported.document).triangles, std::uint64_t{2} << kLevels);
}

// A cone 1 inch wide at its position, 2 inches up, widening at 45 degrees: its apex is 1 inch up.
TEST(TessellationImport, FacesKeepTheSurfacesTheyLieOnWhenTheyAreWrittenAgain) {
  const Scratch folder;
  const std::string items =
      "#30=CARTESIAN_POINT('',(0.,0.,2.));\n"
      "#31=DIRECTION('',(0.,0.,1.));\n"
      "#32=AXIS2_PLACEMENT_3D('',#30,#31,$);\n"
      "#33=PLANE('',#32);\n"
      "#34=CONICAL_SURFACE('',#32,1.,0.785398163397448);\n"
      "#100=TRIANGULATED_FACE('',#18,4,((0.,0.,1.)),#33,(),((1,2,3),(1,3,4)));\n"
      "#101=TRIANGULATED_FACE('',#18,4,((0.,0.,1.)),#34,(),((1,2,3),(1,3,4)));\n"
      "#110=TESSELLATED_SOLID('',(#100,#101),$);\n";
  const std::string source = folder.Write("surfaces.stp", PartWith(items, "#110"));
  const std::string written = folder / "written.stp";
  const ProgramResult converted = RunPelorin({"convert", source, written});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_EQ(Part21Findings(written, "ap242e1"), "");

  const VRNMathPoint position{0, 0, 2 * kInch};
  const VRNMathPoint apex{0, 0, kInch};
  for (const std::string& path : {source, written}) {
    SCOPED_TRACE(path);
    const Imported imported(path);
    ASSERT_TRUE(imported.document);
    const std::vector<MeshFace>& faces = MeshOf(imported).bodies.at(0).faces;
    ASSERT_EQ(faces.size(), 2);
    ASSERT_TRUE(faces[0].surface && faces[1].surface);
    EXPECT_EQ(faces[0].surface->kind, MeshSurface::Kind::kPlane);
    EXPECT_NEAR(Distance(faces[0].surface->location, position), 0, 1e-9);
    EXPECT_EQ(faces[1].surface->kind, MeshSurface::Kind::kCone);
    EXPECT_NEAR(Distance(faces[1].surface->location, apex), 0, 1e-9);
    EXPECT_NEAR(faces[1].surface->semi_angle, std::numbers::pi / 4, 1e-12);
  }
}

TEST(TessellationImport, AnUncolouredSolidDoesNotTakeTheColourOfTheOneBefore) {
  const Scratch folder;
  const std::string items =
      Square(100) + Square(101) +
      "#110=TESSELLATED_SOLID('red',(#100),$);\n"
      "#111=TESSELLATED_SOLID('plain',(#101),$);\n"
      "#120=COLOUR_RGB('',1.,0.,0.);\n"
      "#121=FILL_AREA_STYLE_COLOUR('',#120);\n"
      "#122=FILL_AREA_STYLE('',(#121));\n"
      "#123=SURFACE_STYLE_FILL_AREA(#122);\n"
      "#124=SURFACE_SIDE_STYLE('',(#123));\n"
      "#125=SURFACE_STYLE_USAGE(.BOTH.,#124);\n"
      "#126=PRESENTATION_STYLE_ASSIGNMENT((#125));\n"
      "#127=STYLED_ITEM('',(#126),#110);\n"
      "#128=MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION('',(#127),#17);\n";
  const Imported imported(folder.Write("two.stp", PartWith(items, "#110,#111")));
  ASSERT_TRUE(imported.document);
  const MeshTree& mesh = MeshOf(imported);
  ASSERT_EQ(mesh.bodies.size(), 2);
  EXPECT_TRUE(mesh.bodies[0].style.surface);
  EXPECT_FALSE(mesh.bodies[1].style.surface);
  for (const MeshBody& body : mesh.bodies) EXPECT_FALSE(body.faces[0].style);
}

// A tetrahedron on the unit axes, as a faceted B-rep in mm.
std::string FacetedTetrahedron() {
  std::string text = PartWith("", "");
  const std::string faceted = R"(#30=CARTESIAN_POINT('',(0.,0.,0.));
#31=CARTESIAN_POINT('',(1.,0.,0.));
#32=CARTESIAN_POINT('',(0.,1.,0.));
#33=CARTESIAN_POINT('',(0.,0.,1.));
#34=CARTESIAN_POINT('',(0.,0.,2.));
#40=POLY_LOOP('',(#30,#32,#31));
#41=POLY_LOOP('',(#30,#31,#33));
#42=POLY_LOOP('',(#30,#33,#32));
#43=POLY_LOOP('',(#31,#32,#33));
#44=POLY_LOOP('',(#30,#33,#34));
#50=DIRECTION('',(0.,0.,-1.));
#51=DIRECTION('',(0.,-1.,0.));
#52=DIRECTION('',(-1.,0.,0.));
#53=DIRECTION('',(1.,1.,1.));
#60=PLANE('',#70);
#61=PLANE('',#71);
#62=PLANE('',#72);
#63=PLANE('',#73);
#70=AXIS2_PLACEMENT_3D('',#30,#50,$);
#71=AXIS2_PLACEMENT_3D('',#30,#51,$);
#72=AXIS2_PLACEMENT_3D('',#30,#52,$);
#73=AXIS2_PLACEMENT_3D('',#31,#53,$);
#80=FACE_SURFACE('',(#90),#60,.T.);
#81=FACE_SURFACE('',(#91),#61,.T.);
#82=FACE_SURFACE('',(#92),#62,.T.);
#83=FACE_SURFACE('',(#93),#63,.T.);
#84=FACE_SURFACE('collinear',(#94),#62,.T.);
#90=FACE_OUTER_BOUND('',#40,.T.);
#91=FACE_OUTER_BOUND('',#41,.T.);
#92=FACE_OUTER_BOUND('',#42,.T.);
#93=FACE_OUTER_BOUND('',#43,.T.);
#94=FACE_OUTER_BOUND('',#44,.T.);
#95=CLOSED_SHELL('',(#80,#81,#82,#83,#84));
#96=FACETED_BREP('',#95);
#26=FACETED_BREP_SHAPE_REPRESENTATION('mesh',(#96),#17);
)";
  text.replace(text.find("#26="), text.find("#27=") - text.find("#26="), faceted);
  // In mm.
  text.replace(text.find("CONVERSION_BASED_UNIT('INCH',#11) "), 34, "");
  return text;
}

// With the switch set, faceted B-reps are read as meshes: a face of three points is one triangle,
// and a face whose points are in one line is left out.
TEST(TessellationImport, FacetedBrepsAreReadAsMeshesOnRequest) {
  const Scratch folder;
  const std::string path = folder.Write("faceted.stp", FacetedTetrahedron());
  const ScopedVariable faceted("VRNDXSTEPFacetedAsTess", "1");
  const ProgramResult result =
      RunPelorin({"open", path, "--json", "--validate", "--prefer-tessellation", "true"});
  const auto json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["totals"]["triangles"], 4) << result.err;
  EXPECT_NEAR(json["totals"]["area"].get<double>(), 1.5 + std::sqrt(3.0) / 2, 1e-6);
  EXPECT_THAT(result.err, HasSubstr("#84"));
}

using Loops = std::vector<std::vector<VRNMathPoint>>;

// A faceted face, whose first loop is its outer bound and the others its holes: a face surface on
// its plane, or a plain face, which names no surface.
std::string FaceOfLoops(StepBuilder& file, const Loops& loops, bool plain = false) {
  std::string bounds;
  for (const std::vector<VRNMathPoint>& loop : loops) {
    std::string points;
    for (const VRNMathPoint& point : loop) points += ',' + file.Point(point);
    const std::string poly_loop = file.Add("POLY_LOOP('',(" + points.substr(1) + "))");
    const char* kind = bounds.empty() ? "FACE_OUTER_BOUND" : "FACE_BOUND";
    bounds += ',' + file.Add(Concat(kind, "(''," + poly_loop + ",.T.)"));
  }
  if (plain) return file.Add(Concat("FACE('',(", bounds.substr(1), "))"));
  const VRNMathPoint& origin = loops[0][0];
  const VRNMathVector normal = Cross(loops[0][1] - origin, loops[0][2] - origin);
  const std::string plane = file.Add("PLANE(''," + file.Frame(origin, normal) + ')');
  return file.Add(Concat("FACE_SURFACE('',(", bounds.substr(1), "),", plane, ",.T.)"));
}

std::string FacetedBrep(StepBuilder& file, const std::vector<std::string>& faces) {
  std::string listed;
  for (const std::string& face : faces) listed += ',' + face;
  return file.Add("FACETED_BREP(''," + file.Add("CLOSED_SHELL('',(" + listed.substr(1) + "))") +
                  ')');
}

// A faceted B-rep of one face.
std::string FacetedFace(StepBuilder& file, const Loops& loops) {
  return FacetedBrep(file, {FaceOfLoops(file, loops)});
}

// The file of a part whose shape is the faceted B-rep, read as a mesh.
ProgramResult OpenFacetedPart(const Scratch& folder, const std::string& name,
                              const std::function<std::string(StepBuilder&)>& item) {
  StepBuilder file;
  const BuiltProduct part = file.Product(name);
  file.AddItem(part, item(file));
  file.Edit(part.representation, "SHAPE_", "FACETED_BREP_SHAPE_");
  const std::string path = folder.Write(name + ".stp", file.Text());
  return RunPelorin({"open", path, "--json", "--validate", "--prefer-tessellation", "true"});
}

// With the switch set, each faceted face is read whole, as triangles of its polygon with its holes
// left open, on the plane that it lies in: the triangles of a polygon of n points with h holes of
// m points in all are n + m + 2h - 2. The shell of a face alone does not close, and says so.
TEST(TessellationImport, FacetedFacesAreReadWholeWithTheirHoles) {
  const Scratch folder;
  const ScopedVariable faceted("VRNDXSTEPFacetedAsTess", "1");
  // A square of 10 by 10 * sqrt(2), tilted 45 degrees about x, with a hole of 6 by 4 * sqrt(2).
  const std::vector<std::vector<VRNMathPoint>> holed{
      {{0, 0, 0}, {10, 0, 0}, {10, 10, 10}, {0, 10, 10}},
      {{2, 2, 2}, {2, 6, 6}, {8, 6, 6}, {8, 2, 2}}};
  // A U of 15 by 10 with a notch of 5 by 5, which no fan of triangles from a corner fills.
  const std::vector<std::vector<VRNMathPoint>> u_shape{{{0, 0, 0},
                                                        {15, 0, 0},
                                                        {15, 10, 0},
                                                        {10, 10, 0},
                                                        {10, 5, 0},
                                                        {5, 5, 0},
                                                        {5, 10, 0},
                                                        {0, 10, 0}}};
  const struct {
    std::string name;
    std::function<std::string(StepBuilder&)> item;
    std::uint64_t triangles;
    double area;
  } cases[] = {
      {"cube", [](StepBuilder& file) { return file.Cube(10); }, 12, 600},
      {"holed", [&](StepBuilder& file) { return FacetedFace(file, holed); }, 8,
       (100 - 24) * std::numbers::sqrt2},
      {"u", [&](StepBuilder& file) { return FacetedFace(file, u_shape); }, 6, 150 - 25},
  };
  for (const auto& [name, item, triangles, area] : cases) {
    SCOPED_TRACE(name);
    const ProgramResult result = OpenFacetedPart(folder, name, item);
    const bool closes = name == "cube";
    ASSERT_EQ(result.exit_code, closes ? 0 : 3) << result.err;
    EXPECT_EQ(result.err.find("does not close") == std::string::npos, closes) << result.err;
    const auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["totals"]["triangles"], triangles);
    EXPECT_NEAR(json["totals"]["area"].get<double>(), area, 1e-4);
  }
}

// A face whose holes do not lie within its outer bound, apart from one another, encloses no
// region: a hole outside the bound, one across it and one within another hole leave the face out
// as unsound, where the first and the last would have been filled as area. The solid keeps its
// other face, a square of 10 by 10.
TEST(TessellationImport, AFacetedFaceWhoseHolesLieOutsideItsBoundIsLeftOut) {
  const Scratch folder;
  const ScopedVariable faceted("VRNDXSTEPFacetedAsTess", "1");
  const auto square = [](double x, double y, double side) {
    return std::vector<VRNMathPoint>{
        {x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}};
  };
  const struct {
    std::string name;
    Loops loops;
  } cases[] = {
      {"outside", {square(0, 0, 10), square(20, 20, 5)}},
      {"across", {square(0, 0, 10), square(8, 2, 5)}},
      {"nested", {square(0, 0, 10), square(2, 2, 6), square(4, 4, 2)}},
  };
  for (const auto& [name, loops] : cases) {
    SCOPED_TRACE(name);
    const ProgramResult result = OpenFacetedPart(folder, name, [&](StepBuilder& file) {
      return FacetedBrep(file, {FaceOfLoops(file, loops), FaceOfLoops(file, {square(0, 0, 10)})});
    });
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_THAT(result.err, HasSubstr("is left out: its points or indexes are unsound"));
    const auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["totals"]["triangles"], 2);
    EXPECT_NEAR(json["totals"]["area"].get<double>(), 100, 1e-6);
  }
}

// A faceted face is read as a mesh only where it is a face surface. A plain face, which names no
// surface, is left out, and its solid says how many of its faces it lacks: read from a solid of
// one face surface and two plain faces, the mesh holds the face surface alone.
TEST(TessellationImport, PlainFacesOfAFacetedSolidAreSaidToBeLeftOut) {
  const Scratch folder;
  const ScopedVariable faceted("VRNDXSTEPFacetedAsTess", "1");
  const Loops unit{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}};
  std::string solid;
  const ProgramResult result = OpenFacetedPart(folder, "plain", [&](StepBuilder& file) {
    solid = FacetedBrep(file, {FaceOfLoops(file, unit, true), FaceOfLoops(file, unit),
                               FaceOfLoops(file, unit, true)});
    return solid;
  });
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_THAT(result.err,
              HasSubstr(Concat("The solid ", solid, " is read without 2 of its faces")));
  const auto json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["totals"]["triangles"], 2);
  EXPECT_NEAR(json["totals"]["area"].get<double>(), 100, 1e-6);
}

// Each edge counts once, however often its solid lists it.
TEST(TessellationImport, EdgeLengthsAreSummedOnRequest) {
  const Scratch folder;
  const std::string items =
      Square(100) + Square(101) +
      "#102=TESSELLATED_EDGE('',#18,$,(1,2,3));\n"
      "#103=TESSELLATED_CONNECTING_EDGE('',#18,$,(1,2),.U.,#100,#101,(1,2),(1,2));\n"
      "#110=TESSELLATED_SOLID('',(#100,#101,#102,#103,#102),$);\n";
  const std::string path = folder.Write("edges.stp", PartWith(items, "#110"));
  const ScopedVariable summed("VRNDXGPEdgeInSTEPTess_Validation", "1");
  const std::string report = folder / "report.txt";
  ASSERT_EQ(RunPelorin({"open", path, "--report", report}).exit_code, 0);
  const std::string text = ReadWholeFile(report);
  EXPECT_THAT(text, HasSubstr("Length of TESSELLATED_EDGE: 50.8"));
  EXPECT_THAT(text, HasSubstr("Length of TESSELLATED_CONNECTING_EDGE_FROM_FACE1: 25.4"));
  EXPECT_THAT(text, HasSubstr("Length of TESSELLATED_CONNECTING_EDGE_FROM_FACE2: 25.4"));
}

// A dotted green wire of 0.35 mm and a set of plus signs, read, written and read again.
TEST(TessellationImport, WiresAndPointSetsKeepTheirStylesThroughAnExport) {
  const Scratch folder;
  const std::string items =
      "#100=COORDINATES_LIST('',3,((0.,0.,0.),(1.,0.,0.),(1.,1.,0.)));\n"
      "#101=TESSELLATED_EDGE('',#100,$,(1,2,3));\n"
      "#102=TESSELLATED_WIRE('',(#101),$);\n"
      "#103=TESSELLATED_POINT_SET('',#18,(1,3));\n"
      "#110=DRAUGHTING_PRE_DEFINED_CURVE_FONT('dotted');\n"
      "#111=COLOUR_RGB('',0.,1.,0.);\n"
      "#112=CURVE_STYLE('',#110,POSITIVE_LENGTH_MEASURE(0.35),#111);\n"
      "#113=PRESENTATION_STYLE_ASSIGNMENT((#112));\n"
      "#114=STYLED_ITEM('',(#113),#102);\n"
      "#115=PRE_DEFINED_POINT_MARKER_SYMBOL('plus');\n"
      "#116=POINT_STYLE('',#115,POSITIVE_LENGTH_MEASURE(1.),#111);\n"
      "#117=PRESENTATION_STYLE_ASSIGNMENT((#116));\n"
      "#118=STYLED_ITEM('',(#117),#103);\n"
      "#119=MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION('',(#114,#118),#17);\n";
  const std::string source = folder.Write("lines.stp", PartWith(items, "#102,#103"));
  const std::string written = folder / "written.stp";
  ASSERT_EQ(RunPelorin({"convert", source, written}).exit_code, 0);
  EXPECT_EQ(Part21Findings(written, "ap242e1"), "");

  for (const std::string& path : {source, written}) {
    const Imported imported(path);
    ASSERT_TRUE(imported.document) << path;
    const MeshTree& mesh = MeshOf(imported);
    ASSERT_EQ(mesh.bodies.size(), 2) << path;
    const MeshBody& wire = mesh.bodies[0];
    EXPECT_EQ(wire.kind, MeshBodyKind::kWire);
    ASSERT_EQ(wire.lines.size(), 1);
    EXPECT_EQ(wire.lines[0].points.size(), 3);
    ASSERT_TRUE(wire.style.curve) << path;
    EXPECT_EQ(wire.style.curve->font, LineType::kDotted);
    EXPECT_NEAR(wire.style.curve->width, 0.35, 1e-6);
    EXPECT_EQ(wire.style.curve->colour, (Colour{0, 1, 0}));
    EXPECT_NEAR(mesh.Measured().length, 2 * kInch, 1e-4);

    const MeshBody& points = mesh.bodies[1];
    EXPECT_EQ(points.kind, MeshBodyKind::kPoints);
    ASSERT_EQ(points.points.size(), 2);
    EXPECT_EQ(points.points[0], VRNMathPoint());
    EXPECT_NEAR(Distance(points.points[1], {kInch, kInch, 0}), 0, 1e-5);
    ASSERT_TRUE(points.style.point) << path;
    EXPECT_EQ(points.style.point->marker, PointMarker::kPlus);
  }
}

// The nodes that show the bodies of these ids, in the order of the ids, shown or not.
std::vector<bool> ShownOf(const MeshTree& mesh, const std::vector<std::int64_t>& ids) {
  std::vector<bool> shown;
  for (const std::int64_t id : ids) {
    const auto node = std::ranges::find_if(mesh.nodes, [&](const MeshNode& node) {
      return node.body && mesh.bodies.at(*node.body).id == id;
    });
    EXPECT_NE(node, mesh.nodes.end()) << id;
    if (node != mesh.nodes.end()) shown.push_back(node->shown);
  }
  return shown;
}

// An item is hidden as an exact body is: by an INVISIBILITY of its styled item, or of a layer that
// holds it. The square shell #111 beside it stays shown, and both are measured.
TEST(TessellationImport, AnItemThatTheFileHidesArrivesAsAHiddenNodeAndIsStillMeasured) {
  const std::string styled =
      "#120=PRESENTATION_STYLE_ASSIGNMENT((NULL_STYLE(.NULL.)));\n"
      "#121=STYLED_ITEM('',(#120),#110);\n"
      "#122=MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION('',(#121),#17);\n";
  const std::string by_style = styled + "#123=INVISIBILITY((#121));\n";
  const std::string by_layer =
      "#130=PRESENTATION_LAYER_ASSIGNMENT('hidden','',(#110));\n#131=INVISIBILITY((#130));\n";
  struct Case {
    std::string name;
    std::string item;  // #110 and what it needs
    std::string hiding;
    std::uint64_t triangles;  // of both items
    double length;            // of a wire
  };
  for (const Case& test : {
           Case{"solid", Square(100) + "#110=TESSELLATED_SOLID('',(#100),$);\n", by_style, 4, 0},
           Case{"shell", Square(100) + "#110=TESSELLATED_SHELL('',(#100),$);\n", by_style, 4, 0},
           Case{"surface set",
                "#110=TRIANGULATED_SURFACE_SET('',#18,4,((0.,0.,1.)),(),((1,2,3),(1,3,4)));\n",
                by_style, 4, 0},
           Case{"wire",
                "#109=TESSELLATED_EDGE('',#18,$,(1,2,3));\n"
                "#110=TESSELLATED_WIRE('',(#109),$);\n",
                by_style, 2, 2 * kInch},
           Case{"point set", "#110=TESSELLATED_POINT_SET('',#18,(1,3));\n", by_style, 2, 0},
           Case{"solid on a hidden layer", Square(100) + "#110=TESSELLATED_SOLID('',(#100),$);\n",
                by_layer, 4, 0},
           Case{"solid shown", Square(100) + "#110=TESSELLATED_SOLID('',(#100),$);\n", styled, 4,
                0},
       }) {
    SCOPED_TRACE(test.name);
    const Scratch folder;
    const std::string items =
        test.item + Square(101) + "#111=TESSELLATED_SHELL('',(#101),$);\n" + test.hiding;
    const Imported imported(folder.Write("hidden.stp", PartWith(items, "#110,#111")));
    ASSERT_TRUE(imported.document);
    const bool hidden = test.hiding != styled;
    EXPECT_EQ(ShownOf(MeshOf(imported), {110, 111}), (std::vector{!hidden, true}));
    EXPECT_EQ(CountContent(*imported.document).triangles, test.triangles);
    EXPECT_NEAR(MeshOf(imported).Measured(MeshScope::kAll).length, test.length, 1e-4);
  }
}

// A normal is a direction: the inch that scales the points leaves it as it is.
TEST(TessellationImport, TheNormalsOfAFaceAreNotScaledByTheLengthUnit) {
  const Scratch folder;
  const std::string path = folder.Write(
      "normals.stp",
      PartWith(Square(100) + "#101=TRIANGULATED_FACE('',#18,4,((0.,0.,1.),(0.,0.,1.),(0.,0.6,0.8),"
                             "(0.,0.,1.)),$,(),((1,2,3),(1,3,4)));\n"
                             "#110=TESSELLATED_SHELL('',(#100,#101),$);\n",
               "#110"));
  const auto document = VRNInstantiateComponent<VRNIExchangeInputDocument>("Input_stp");
  ASSERT_EQ(document->Initialize(VRNUnicodeString(path)), S_OK);
  const auto mesh =
      document->Representation<VRNIExchangeTessellatedRepresentation>(kTessellatedKind);
  ASSERT_TRUE(mesh);
  TessNode root = nullptr;
  TessNode shell = nullptr;
  unsigned count = 0;
  ASSERT_EQ(mesh->GetRootNode(0, root), S_OK);
  ASSERT_EQ(mesh->GetChildNode(root, 0, shell), S_OK);
  ASSERT_EQ(mesh->GetChildNodesOfRoot(shell, count), S_OK);
  ASSERT_EQ(count, 2);
  const std::vector<std::vector<float>> expected{{0, 0, 1},
                                                 {0, 0, 1, 0, 0, 1, 0, 0.6f, 0.8f, 0, 0, 1}};
  for (unsigned i = 0; i < count; ++i) {
    TessNode face = nullptr;
    ASSERT_EQ(mesh->GetChildNode(shell, i, face), S_OK);
    TessFaceTriangulation triangulation;
    ASSERT_EQ(mesh->GetFaceTriangulation(face, triangulation), S_OK);
    EXPECT_THAT(triangulation.normals, testing::ElementsAreArray(expected[i]));
    EXPECT_EQ(triangulation.points[3], static_cast<float>(kInch));
  }
}

// Our own files, written from a corpus file whose solid "Part 3" (#164) is hidden and from the
// file as it stands: the mesh of that solid comes back hidden, also through a native document, and
// the measures and checks are those of the file that hides nothing.
// Asked to write only what is shown, a part whose every body lies on a hidden layer is written
// without geometry, and says so; one with a body shown says nothing.
TEST(TessellationImport, APartThatTheVisibilityOptionsLeaveEmptyIsSaid) {
  const std::string hidden_layer =
      Square(100) + "#110=TESSELLATED_SOLID('',(#100),$);\n" +
      "#130=PRESENTATION_LAYER_ASSIGNMENT('hidden','',(#110));\n#131=INVISIBILITY((#130));\n";
  const std::string shown = Square(101) + "#111=TESSELLATED_SHELL('',(#101),$);\n";
  for (const bool with_shown : {false, true}) {
    SCOPED_TRACE(with_shown ? "with a shown body" : "all hidden");
    const Scratch folder;
    const std::string source = folder.Write(
        "layer.stp",
        PartWith(hidden_layer + (with_shown ? shown : ""), with_shown ? "#110,#111" : "#110"));
    const std::string target = folder / "shown.stp";
    const ProgramResult result = RunPelorin(
        {"convert", source, target, "--shown-only", "true", "--shown-layers-only", "true"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const std::string said =
        "mesh is written without geometry: all of it is hidden, and only what is shown was asked "
        "for.";
    EXPECT_EQ(result.err.find(said) != std::string::npos, !with_shown) << result.err;
    const auto json = nlohmann::json::parse(RunPelorin({"open", target, "--json"}).out);
    EXPECT_EQ(json["totals"]["triangles"], with_shown ? 2 : 0);
  }
}

TEST(TessellationImport, AHiddenBodyWrittenAsAMeshComesBackHidden) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const std::string plain = Corpus("three_bodies_ap214.stp");
  std::string text = ReadWholeFile(plain);
  const std::string line = "#1 = MECHANICAL_DESIGN_GEOMETRIC_PRESENTATION_REPRESENTATION( ' ', ( ";
  ASSERT_NE(text.find(line), std::string::npos);
  text.insert(text.find(line) + line.size(), "#9002, ");
  text.insert(text.find("ENDSEC;", text.find("DATA;")),
              "#9001 = PRESENTATION_STYLE_ASSIGNMENT( ( NULL_STYLE( .NULL. ) ) );\n"
              "#9002 = STYLED_ITEM( '', ( #9001 ), #164 );\n"
              "#9003 = INVISIBILITY( ( #9002 ) );\n");
  const std::string hiding = folder.Write("hiding.stp", text);

  const auto written = [&](const std::string& source, const std::string& name,
                           const std::vector<std::string>& options) {
    std::string target = folder / name;
    std::vector<std::string> arguments{"convert", source, target, "--validate"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramResult result = RunPelorin(arguments);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return target;
  };
  const auto totals = [](const std::string& path) {
    const ProgramResult result =
        RunPelorin({"open", path, "--json", "--validate", "--prefer-tessellation", "true"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["validation"], "passed") << path;
    return json["totals"];
  };
  // The numbers of nodes that show a body, shown and hidden.
  const auto shown = [](const std::string& path) {
    TestSettings settings;
    settings.step.reading.prefer_tessellation = true;
    const Imported imported(path);
    std::pair<int, int> counts;
    const VRNDocument* part =
        imported.document ? imported.Instance({0}).GetShapeDocument() : nullptr;
    if (!part || !part->content.mesh) return counts;
    for (const MeshNode& node : part->content.mesh->nodes) {
      if (node.body) ++(node.shown ? counts.first : counts.second);
    }
    return counts;
  };
  const std::pair one_hidden{2, 1};
  for (const std::string shape : {"tessellated", "both"}) {
    SCOPED_TRACE(shape);
    const std::string meshed = written(hiding, shape + ".stp", {"--shape", shape});
    EXPECT_EQ(shown(meshed), one_hidden);
    const auto measured = totals(meshed);
    const auto expected = totals(written(plain, shape + "_plain.stp", {"--shape", shape}));
    EXPECT_EQ(measured["triangles"], expected["triangles"]);
    EXPECT_NEAR(measured["area"].get<double>(), expected["area"].get<double>(), 1e-6);
  }
  const std::string native = written(folder / "tessellated.stp", "meshed.VRNProduct", {});
  EXPECT_EQ(shown(written(native, "from_native.stp", {})), one_hidden);
}

}  // namespace
}  // namespace pelorin
