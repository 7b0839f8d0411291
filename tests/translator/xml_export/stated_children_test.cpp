// The number of children and the notional centroid that an XML file states for an assembly are
// those of the occurrences that a reader finds in it, whatever its parts hold.
#include <nlohmann/json.hpp>

#include "host/base/files.h"
#include "support/meshes.h"
#include "support/programs.h"
#include "support/step_builder.h"
#include "xml_fixture.h"

namespace pelorin {
namespace {

using namespace ::testing;

constexpr char kChildCount[] =
    "string(//PropertyValue[Name/CharacterString='number of children']/ValueComponent)";

// Opens the file with its validation properties checked, as a user would.
void ExpectItProvesItself(const std::string& file) {
  const ProgramResult opened = RunPelorin({"open", file, "--json", "--validate"});
  EXPECT_EQ(opened.exit_code, 0) << opened.err;
  EXPECT_THAT(opened.err, Not(HasSubstr("AVP")));
  ASSERT_FALSE(opened.out.empty()) << opened.err;
  EXPECT_EQ(nlohmann::json::parse(opened.out)["validation"], "passed");
}

class OwnSolidAsXml : public XmlExportTest, public WithParamInterface<int> {};

// The assembly's own solid comes to the host as one more child, which the file then holds as any
// other: two bolts and the solid make three.
TEST_P(OwnSolidAsXml, EveryChildThatTheFileStatesIsFoundAgain) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  file.AddItem(top, file.Cube(5));
  const BuiltProduct bolt = file.Part("bolt");
  file.Place(top, bolt, {.name = "b1", .in_parent = file.Frame({20, 0, 0})});
  file.Place(top, bolt, {.name = "b2", .in_parent = file.Frame({0, 20, 0})});
  WriteWholeFile(folder / "top.stp", file.Text());

  const std::string target = folder / "top.stpx";
  const ProgramResult converted =
      RunPelorin({"convert", folder / "top.stp", target, "--assembly-mode",
                  std::to_string(GetParam()), "--validate"});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_EQ(SchemaFindings(target), "");
  EXPECT_EQ(XPath(target, kChildCount), "3");
  ExpectItProvesItself(target);
}

INSTANTIATE_TEST_SUITE_P(Modes, OwnSolidAsXml, Values(2, 5, 6));

// A mesh comes in under a product named for its file; a mesh of the same name is no carrier of
// that product's own shape, but its one child.
TEST_F(XmlExportTest, AMeshNamedLikeItsFileIsTheChildThatTheFileStates) {
  VRNDocument_var mesh = VRNDocumentServices::New(kGraphicType);
  mesh->Rename("/parts/block.wvr");
  mesh->RootProduct().Properties().part_number = "block";
  mesh->content.mesh = Shown(UnitCube(), {VRNMathTransformation()});
  ASSERT_EQ(Save(*mesh, "block.stp"), S_OK);

  const std::string target = folder / "block.stpx";
  const ProgramResult converted =
      RunPelorin({"convert", folder / "block.stp", target, "--validate"});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_EQ(XPath(target, kChildCount), "1");
  ExpectItProvesItself(target);
}

// Two products of one part number cannot both be written; the one left out is no child of the
// file, and the count and the centroid say so.
TEST_F(XmlExportTest, AChildLeftOutIsNotStated) {
  settings.validation.assembly_properties = true;
  const VRNDocument_var part = NewPart("p");
  const VRNDocument_var namesake = NewPart("p", 20);
  namesake->Rename("/elsewhere/p.VRNPart");
  VRNDocument_var top = NewAssembly("top");
  VRNProduct& root = top->RootProduct();
  Place(root, part->RootProduct(), {.name = "p.1"});
  Place(root, namesake->RootProduct(), {.name = "p.2", .placement = {{}, {100, 0, 0}}});
  const auto sub = New<VRNProduct>(*top, "sub");
  Place(*sub, namesake->RootProduct(), {.name = "p.3"});
  Place(root, *sub, {.name = "sub.1", .placement = {{}, {0, 50, 0}}});
  Save(*top);
  EXPECT_THAT(Said("stpx.DuplicatedProduct"), Not(IsEmpty()));

  const std::string file = folder / "top.stpx";
  EXPECT_EQ(SchemaFindings(file), "");
  // p.1 and sub.1 move the point (10, 10, 10) to (10, 10, 10) and (10, 60, 10).
  EXPECT_EQ(XPath(file, kChildCount), "2");
  EXPECT_EQ(XPath(file, "string(//RepresentationItem/Coordinates)"), "10 35 10");
  // sub holds no occurrence in the file, so it states none.
  EXPECT_EQ(XPath(file, "count(//PropertyValue[Name/CharacterString='number of children'])"), "1");
  EXPECT_EQ(XPath(file, "count(//ShapeDependentProperty[Id/@id='notional solids centroid'])"), "1");
  ExpectItProvesItself(file);
}

// What an XML file states is read as in a Part 21 file: a centroid that is not three numbers, and a
// number of children stated twice otherwise, fail and say so.
TEST_F(XmlExportTest, AStatedCentroidThatIsNoPointOrACountStatedTwiceFails) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top"), cube = file.Part("cube");
  file.Place(top, cube, {.name = "a"});
  file.Place(top, cube, {.name = "b", .in_parent = file.Frame({20, 0, 0})});
  WriteWholeFile(folder / "top.stp", file.Text());
  const std::string target = folder / "top.stpx";
  ASSERT_EQ(RunPelorin({"convert", folder / "top.stp", target, "--validate"}).exit_code, 0);
  const std::string text = ReadWholeFile(target);
  // The children move the point (10, 10, 10) to (10, 10, 10) and (30, 10, 10).
  const std::string centroid = "<Coordinates>20 10 10</Coordinates>";
  const std::string count = "<ValueComponent>2</ValueComponent>";
  const size_t value_start = text.rfind("<PropertyValue ", text.find(count));
  const size_t value_end = text.find("</PropertyValue>", value_start) + 16;
  ASSERT_NE(value_start, std::string::npos);
  const std::string value = text.substr(value_start, value_end - value_start);
  // A value of its own, which the first does not replace.
  const std::string again =
      ReplaceAll(ReplaceAll(value, count, "<ValueComponent>3</ValueComponent>"),
                 "<PropertyValue uid=\"", "<PropertyValue uid=\"again");
  const std::string stated_again = value + again;
  const std::array<std::array<std::string, 3>, 5> cases = {{
      {centroid, centroid, "Stated centroid:       (20, 10, 10) mm"},
      {centroid, "<Coordinates>20 10</Coordinates>",
       "Stated centroid:       the stated value is not a number"},
      {centroid, "<Coordinates>20 ten 10</Coordinates>",
       "Stated centroid:       the stated value is not a number"},
      {centroid, "<Coordinates>20 10 10 10</Coordinates>",
       "Stated centroid:       the stated value is not a number"},
      {value, stated_again, "Children:              2 found, the stated counts differ"},
  }};
  for (const auto& [stated, falsified, said] : cases) {
    SCOPED_TRACE(falsified);
    ASSERT_NE(text.find(stated), std::string::npos);
    WriteWholeFile(target, ReplaceAll(text, stated, falsified));
    const std::string report = folder / "report.txt";
    const ProgramResult opened = RunPelorin({"open", target, "--validate", "--report", report});
    EXPECT_EQ(opened.exit_code, stated == falsified ? 0 : 3) << opened.err;
    EXPECT_THAT(ReadWholeFile(report), HasSubstr(said));
  }
  // The centroid stated again, at another point.
  const auto element = [&](std::string_view tag, size_t within) {
    const size_t start = text.rfind(Concat('<', tag, ' '), within);
    const std::string end = Concat("</", tag, '>');
    return text.substr(start, text.find(end, start) + end.size() - start);
  };
  const std::string point = element("RepresentationItem", text.find(centroid));
  const std::string property = element("ShapeDependentProperty", text.find("notional solids"));
  const std::string point_again = ReplaceAll(
      ReplaceAll(point, centroid, "<Coordinates>21 10 10</Coordinates>"), "uid=\"", "uid=\"again");
  const std::string property_again =
      ReplaceAll(ReplaceAll(property, "uid=\"", "uid=\"again"), "<CentrePoint uidRef=\"",
                 "<CentrePoint uidRef=\"again");
  WriteWholeFile(target, ReplaceAll(ReplaceAll(text, point, point + point_again), property,
                                    property + property_again));
  const std::string report = folder / "report.txt";
  const ProgramResult opened = RunPelorin({"open", target, "--validate", "--report", report});
  EXPECT_EQ(opened.exit_code, 3) << opened.err;
  EXPECT_THAT(ReadWholeFile(report), HasSubstr("Stated centroid:       the stated values differ"));
}

}  // namespace
}  // namespace pelorin
