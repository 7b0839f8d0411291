// What an AP242 XML file says about its product structure, opened as a user would open it.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "hand_written.h"
#include "support/programs.h"

namespace pelorin {
namespace {

using namespace ::testing;

class XmlStructure : public HandWrittenXml {
 protected:
  nlohmann::json Open(const std::string& name, const std::string& text) const {
    const ProgramResult result = RunPelorin({"open", folder.Write(name, text), "--json"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return nlohmann::json::parse(result.out, nullptr, false);
  }

  // The placement of the occurrence of that name, as `open --json` gives it.
  static std::vector<double> PlacementOf(const nlohmann::json& opened, std::string_view name) {
    for (const auto& product : opened["products"]) {
      for (const auto& child : product["children"]) {
        if (child["name"] == name) return child["placement"].get<std::vector<double>>();
      }
    }
    return {};
  }
};

// The block part alone, under another identifier and name, and without its occurrences.
std::string LoneBlock(const std::string& top, int copy, std::string_view name) {
  const size_t begin = top.find("    <Part uid=\"part-block\">");
  const size_t end = top.find("</Part>", begin) + std::string_view("</Part>\n").size();
  std::string part = top.substr(begin, end - begin);
  part = std::regex_replace(part, std::regex("<Occurrence [^>]*>\\s*<Id [^>]*/>\\s*</Occurrence>"),
                            "");
  const std::string tag = "b" + std::to_string(copy);
  part = std::regex_replace(part, std::regex("(uid=\"[a-z]+-)block"), "$1" + tag);
  part = ReplaceAll(part, "id=\"block\"", "id=\"" + tag + "\"");
  return ReplaceAll(part, "<CharacterString>block<", Concat("<CharacterString>", name, "<"));
}

TEST_F(XmlStructure, SeveralRootsMeetUnderAFakeRootAndKeepTheirNamesApart) {
  const size_t parts = top.find("    <Part uid=\"part-top\">");
  const size_t after_block = top.find("</Part>", top.find("<Part uid=\"part-block\">")) + 8;
  const std::string roots = top.substr(0, parts) + LoneBlock(top, 1, "block") +
                            LoneBlock(top, 2, "block") + LoneBlock(top, 3, "other") +
                            LoneBlock(top, 4, "block") + top.substr(after_block);
  const nlohmann::json opened = Open("roots.stpx", roots);

  std::vector<std::string> ids;
  for (const auto& product : opened["products"]) ids.push_back(product["id"]);
  EXPECT_THAT(
      ids, ElementsAre("Assy_Root", "block", "block_Duplicated_1", "other", "block_Duplicated_2"));
  const auto& children = opened["products"][0]["children"];
  ASSERT_EQ(children.size(), 4);
  for (size_t i = 0; i < children.size(); ++i) {
    EXPECT_EQ(children[i]["name"], "instance");
    EXPECT_EQ(children[i]["product"], i + 1);
    EXPECT_THAT(children[i]["placement"].get<std::vector<double>>(),
                ElementsAre(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0));
  }
  EXPECT_EQ(opened["totals"]["solids"], 4);
}

TEST_F(XmlStructure, PlacementsOfEveryFormAreInMillimetres) {
  const std::string second_block =
      "<Placement>\n"
      "                  <CartesianTransformation uid=\"placement-block-2\">\n"
      "                    <RotationMatrix>0 1 0 -1 0 0 0 0 1</RotationMatrix>\n"
      "                    <TranslationVector>70 0 0</TranslationVector>\n"
      "                  </CartesianTransformation>\n"
      "                </Placement>";
  // Two frames: the target's x axis is the origin's y axis, so it is a quarter turn about z.
  const std::string frames =
      "<GeometricRepresentationRelationshipWithPlacementTransformation uid=\"g\">"
      "<Origin uid=\"o\"><Position>0 0 0</Position><Axis>0 0 1</Axis>"
      "<RefDirection>1 0 0</RefDirection></Origin>"
      "<Target uid=\"t\"><Position>5 0 0</Position><Axis>0 0 1</Axis>"
      "<RefDirection>0 1 0</RefDirection></Target>"
      "</GeometricRepresentationRelationshipWithPlacementTransformation>";
  const std::string cartesian =
      "<GeometricRepresentationRelationshipWithCartesianTransformation uid=\"g\">"
      "<Transformation uid=\"x\"><RotationMatrix>0 1 0 -1 0 0 0 0 1</RotationMatrix>"
      "<TranslationVector>0.5 0 0</TranslationVector></Transformation>"
      "</GeometricRepresentationRelationshipWithCartesianTransformation>";
  const std::string metres = "<Prefix><ClassString>milli</ClassString></Prefix>";
  const std::string centimetres = "<Prefix><ClassString>centi</ClassString></Prefix>";

  const std::vector<double> quarter_turn = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  const auto with = [&](std::vector<double> translation) {
    std::vector<double> placement = quarter_turn;
    placement.insert(placement.end(), translation.begin(), translation.end());
    return placement;
  };
  const std::vector<std::tuple<std::string, std::string, std::vector<double>>> cases = {
      {"as written", top, with({70, 0, 0})},
      {"frames", Changed(second_block, frames), with({5, 0, 0})},
      {"cartesian", ReplaceAll(Changed(second_block, cartesian), metres, centimetres),
       with({5, 0, 0})},
      // The file's default unit becomes the metre.
      {"in metres", Changed(metres, ""), with({70000, 0, 0})},
      // A prefix that cannot be read stands for millimetres, and says so.
      {"in an unknown unit", Changed(metres, "<Prefix><ClassString>millix</ClassString></Prefix>"),
       with({70, 0, 0})},
  };
  for (const auto& [name, text, expected] : cases) {
    SCOPED_TRACE(name);
    const ProgramResult result = RunPelorin({"open", folder.Write("placed.stpx", text), "--json"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err.find("placed in a length unit that cannot be read") != std::string::npos,
              name == "in an unknown unit")
        << result.err;
    EXPECT_THAT(PlacementOf(nlohmann::json::parse(result.out, nullptr, false), "block.2"),
                Pointwise(DoubleNear(1e-9), expected));
  }
}

TEST_F(XmlStructure, TheSchemaOfTheFilesEditionChecksIt) {
  const Scratch runtime;
  const auto install = [&](std::string_view edition) {
    for (const char* schema : {"bom.xsd", "common.xsd"}) {
      runtime.Write(Concat("resources/STEPAP242_XSD/", edition, schema),
                    ReadWholeFile(TestData(Concat("xsd/", schema))));
    }
  };
  const std::string unaccessible = "XSD file not accessible";
  const std::string broken =
      folder.Write("broken.stpx", Changed("<Name><CharacterString>block</CharacterString></Name>",
                                          "<Nome><CharacterString>block</CharacterString></Nome>"));
  const auto open = [&](const std::string& file) {
    return RunPelorin({"open", file, "--runtime-folders", runtime.Path()});
  };

  // The file names the second edition of the model, which the first of AP242 corrected.
  install("Ed1/");
  EXPECT_THAT(open(broken).err, HasSubstr(unaccessible));
  install("Ed1/TC1/");
  EXPECT_THAT(open(folder.Write("top.stpx", top)).err, Not(HasSubstr("warning")));
  const ProgramResult checked = open(broken);
  EXPECT_EQ(checked.exit_code, 0);
  // Each error names the file and its line; no heading repeats that the file has errors.
  EXPECT_THAT(checked.err, ContainsRegex("broken.stpx, line [0-9]+: Element 'Nome'"));
  EXPECT_THAT(checked.err, Not(HasSubstr("has errors")));
  // The validation reads the file again, but what the parse has told is not told twice.
  const std::string stray =
      folder.Write("stray.stpx", Changed("<OriginatingSystem>", "<OriginatingSystem zz:a=\"1\">"));
  const std::string told = open(stray).err;
  const std::string_view error = "stray.stpx, line 10: Namespace prefix zz";
  EXPECT_NE(told.find(error), std::string::npos) << told;
  EXPECT_EQ(told.find(error), told.rfind(error)) << told;

  // A location that names no known edition is checked against the schema of the base folder.
  const std::string elsewhere = folder.Write(
      "elsewhere.stpx", ReplaceAll(ReadWholeFile(broken), "bo_model/bom.xsd", "bo_model/x.xsd"));
  EXPECT_THAT(open(elsewhere).err, HasSubstr(unaccessible));
  install("");
  EXPECT_THAT(open(elsewhere).err, HasSubstr("elsewhere.stpx, line"));
}

}  // namespace
}  // namespace pelorin
