// A bracket assembly from another system, saved as AP242 XML in the modes that write part files,
// and judged by what another program measured of it.
#include <nlohmann/json.hpp>

#include "host/base/files.h"
#include "host/document/totals.h"
#include "host/step/commands.h"
#include "support/corpus_totals.h"
#include "support/programs.h"
#include "xml_fixture.h"

namespace pelorin {
namespace {

using namespace ::testing;

constexpr char kBracket[] = "bracket_assembly_ap214.stp";

// The parameter is the assembly mode and the file extension.
class BracketAsXml : public XmlExportTest, public WithParamInterface<std::tuple<int, const char*>> {
 protected:
  void SetUp() override { REQUIRE_TEST_DATA(); }
};

TEST_P(BracketAsXml, OpensAgainWholeAndProvesIt) {
  const auto [mode, extension] = GetParam();
  const std::string target = folder / Concat("bracket.", extension);
  const ProgramResult converted = RunPelorin(
      {"convert", Corpus(kBracket), target, "--assembly-mode", std::to_string(mode), "--validate"});
  // Everything below reads the written files, so a failed conversion ends the test with the
  // program's own error text.
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  // The modes may write part files beside the target, so the whole folder is searched. A .stpxZ
  // file doesn't end in .stpx and is passed over.
  for (const std::string& file : folder.Files()) {
    if (file.ends_with(".stpx")) {
      EXPECT_EQ(SchemaFindings(folder / file), "") << file;
    }
  }

  const ProgramResult opened = RunPelorin({"open", target, "--json", "--validate"});
  EXPECT_EQ(opened.exit_code, 0) << opened.err;
  // The exit code and the reported result are separate answers, and both have to say that the
  // validation passed.
  EXPECT_EQ(nlohmann::json::parse(opened.out)["validation"], "passed");

  const VRNDocument_var before = OpenFile(Corpus(kBracket));
  const VRNDocument_var after = OpenFile(target);
  ASSERT_TRUE(before && after);
  // Two yardsticks: the totals come from another program, while the facts below come from this
  // program's reading of the source. A misreading that affects source and export alike would show
  // only in the totals.
  ExpectCorpusTotals(kBracket, *after);
  EXPECT_THAT(FactsOf(*after), ContainerEq(FactsOf(*before)));
}

// Three modes by two extensions make six tests.
INSTANTIATE_TEST_SUITE_P(Modes, BracketAsXml, Combine(Values(2, 5, 6), Values("stpx", "stpxZ")));

// In the modes of native parts a lone part's XML refers to its native document, which must be
// saved beside it as an assembly's parts are.
TEST_F(XmlExportTest, ALonePartKeepsItsGeometryInEveryModeOfNativeParts) {
  REQUIRE_TEST_DATA();
  constexpr char kNut[] = "nut_ap203.stp";
  for (const int mode : {3, 4, 8}) {
    SCOPED_TRACE(mode);
    // A new folder for each mode, so that a native document left by one mode can't stand in for
    // one that the next failed to save.
    const Scratch here;
    const std::string target = here / "nut.stpx";
    const ProgramResult converted = RunPelorin(
        {"convert", Corpus(kNut), target, "--assembly-mode", std::to_string(mode), "--validate"});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    EXPECT_EQ(SchemaFindings(target), "");
    const ProgramResult opened = RunPelorin({"open", target, "--json", "--validate"});
    EXPECT_EQ(opened.exit_code, 0) << opened.err;
    const VRNDocument_var after = OpenFile(target);
    ASSERT_TRUE(after);
    ExpectCorpusTotals(kNut, *after);
  }
}

TEST_F(XmlExportTest, AFalsifiedAssemblyPropertyFailsTheCheck) {
  REQUIRE_TEST_DATA();
  const std::string target = folder / "bracket.stpx";
  ASSERT_EQ(RunPelorin({"convert", Corpus(kBracket), target, "--validate"}).exit_code, 0);
  // Read once, before the loop. Each round starts again from this true text, so only one statement
  // is false at a time: first the value 3 turned into 2, then the coordinate 30 into 31.
  const std::string text = ReadWholeFile(target);
  for (const auto& [stated, falsified] :
       {std::pair{"<ValueComponent>3</ValueComponent>", "<ValueComponent>2</ValueComponent>"},
        {"<Coordinates>47.5 61.25 30</Coordinates>", "<Coordinates>47.5 61.25 31</Coordinates>"}}) {
    SCOPED_TRACE(falsified);
    // Should the export write these values differently, the replacement would change nothing; this
    // stops the test at the real cause.
    ASSERT_NE(text.find(stated), std::string::npos);
    WriteWholeFile(target, ReplaceAll(text, stated, falsified));
    const ProgramResult opened = RunPelorin({"open", target, "--validate"});
    // A mismatch has its own exit code, and the message must name the assembly properties.
    EXPECT_EQ(opened.exit_code, 3);
    EXPECT_THAT(opened.err, HasSubstr("does not match the validation properties (AVP)"));
  }
}

}  // namespace
}  // namespace pelorin

namespace pelorin {
namespace {

// A reference that held the full path would still point into the old folder, which is gone after
// the rename.
TEST_F(XmlExportTest, NativeReferencesSurviveMovingTheFolder) {
  REQUIRE_TEST_DATA();
  VRNCreateDirectory(folder / "here");
  const ProgramResult converted =
      RunPelorin({"convert", Corpus("bracket_assembly_ap214.stp"), folder / "here/bracket.stpx",
                  "--assembly-mode", "4"});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_EQ(SchemaFindings(folder / "here/bracket.stpx"), "");
  ASSERT_EQ(std::rename((folder / "here").c_str(), (folder / "there").c_str()), 0);
  const VRNDocument_var back = Reopen("there/bracket.stpx");
  ASSERT_TRUE(back);
  // The solids are counted over the reopened assembly, so a part that wasn't found would lower the
  // number.
  EXPECT_EQ(CountContent(*back).solids, 18u);
  // Lesser messages are allowed; a defect or worse is not.
  EXPECT_LT(journal.Worst(), Severity::kDefect);
}

}  // namespace
}  // namespace pelorin
