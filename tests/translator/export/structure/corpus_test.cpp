// Files from other systems, converted as a user would and judged by what other programs measured.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <numbers>

#include "export_fixture.h"
#include "host/base/files.h"
#include "host/document/totals.h"
#include "host/sdai/part21.h"
#include "support/corpus_totals.h"
#include "support/document_facts.h"
#include "support/programs.h"

namespace pelorin {
namespace {

using namespace ::testing;

constexpr char kBracket[] = "bracket_assembly_ap214.stp";
constexpr char kColouredBracket[] = "bracket_assembly_ap203e2.stp";

// One switch covers both the looks of the parts and the colours of the occurrences, so a schema
// without colours can still be compared on everything else.
Texts FactsOf(VRNDocument& document, bool with_looks = true) {
  return DocumentFacts(document, {.part_looks = with_looks, .occurrence_colours = with_looks});
}

class CorpusExport : public ExportTest {
 protected:
  void SetUp() override { REQUIRE_TEST_DATA(); }

  // The source path is used as given, so it can lie in the corpus or in the test's folder, while
  // the target is always put in the test's folder. The flags follow the two paths. A failed ASSERT
  // leaves this helper alone, and the calling test goes on.
  void Convert(const std::string& from, const std::string& name, Texts options = {},
               int exit_code = 0) {
    options.insert(options.begin(), {"convert", from, folder / name});
    const ProgramResult result = RunPelorin(options);
    ASSERT_EQ(result.exit_code, exit_code) << result.err;
  }

  void ExpectSameAs(const std::string& source, const std::string& name, bool with_looks = true) {
    const VRNDocument_var before = OpenFile(Corpus(source));
    const VRNDocument_var after = Reopen(name);
    ASSERT_TRUE(before && after);
    // The facts below compare two files read by the same reader, so anything it loses from both
    // would go unnoticed. The totals are an independent measure that catches this.
    ExpectCorpusTotals(source, *after);
    EXPECT_THAT(FactsOf(*after, with_looks), ContainerEq(FactsOf(*before, with_looks)));
  }
};

class EveryForeignFile : public CorpusExport, public WithParamInterface<const char*> {};

TEST_P(EveryForeignFile, ArrivesWholeWithProofOfIt) {
  Convert(Corpus(GetParam()), "out.stp", {"--validate"});
  ExpectConformance();
  settings.validation.level = ValidationSettings::kOn;
  // The returned document is not needed here. What counts is the verdict that reading with
  // validation on leaves in the journal.
  Reopen();
  EXPECT_EQ(journal.validation, ValidationStatus::kPassed);
  settings.validation = {};
  ExpectSameAs(GetParam(), "out.stp");
}

// Two properties are checked for each unit. Converting one source twice gives the same data, and
// converting the result again gives that data once more, so numbers do not drift from one pass to
// the next.
TEST_P(EveryForeignFile, ConvertsAgainWithoutAnyChange) {
  for (const char* unit : {"mm", "inch"}) {
    Convert(Corpus(GetParam()), "first.stp", {"--unit", unit});
    Convert(Corpus(GetParam()), "repeated.stp", {"--unit", unit});
    Convert(folder / "first.stp", "second.stp", {"--unit", unit});
    // EXPECT_EQ would print both whole DATA sections on a failure, hence the comparison inside
    // EXPECT_TRUE.
    EXPECT_TRUE(DataOf("repeated.stp") == DataOf("first.stp")) << unit;
    EXPECT_TRUE(DataOf("second.stp") == DataOf("first.stp")) << unit;
  }
}

INSTANTIATE_TEST_SUITE_P(Export, EveryForeignFile,
                         Values(kColouredBracket, kBracket, "circuit_board_ap214.stp",
                                "cube_hole_ap214.stp", "expansion_card_ap203.stp",
                                "finger_shell_ap242.stp", "gimbal_ap242.stp", "handle_ap242.stp",
                                "motor_holder_ap214.stp", "nut_ap203.stp", "screw_ap214.stp",
                                "servo_ap242.stp", "three_bodies_ap214.stp", "wrist_ap214.stp"));

TEST_F(CorpusExport, TheBracketArrivesInEverySchemaUnitAndForm) {
  for (const StepEditionInfo& edition : StepEditions()) {
    for (const auto& [unit, name] :
         {std::pair{"mm", "mm.stp"}, {"inch", "inch.stp"}, {"mm", "packed.stpZ"}}) {
      SCOPED_TRACE(Concat(edition.key, ' ', name));
      Convert(Corpus(kColouredBracket), name,
              {"--schema", std::string(edition.key), "--unit", unit, "--validate"});
      // AP203 is compared without its colours; every other edition has to keep them.
      ExpectSameAs(kColouredBracket, name, edition.edition != StepEdition::kAp203);
    }
    // The conversions took their schema from the command line, so ExpectConformance has to be told
    // which one to check against. It must run before the next edition overwrites the same three
    // names, and it looks at the two plain files, not at packed.stpZ.
    writing.schema = edition.edition;
    ExpectConformance();
  }
}

class BracketInEveryMode : public CorpusExport, public WithParamInterface<int> {};

TEST_P(BracketInEveryMode, OpensWholeAfterItsFolderIsMoved) {
  const std::string mode = std::to_string(GetParam());
  // The root's file alone says that it holds its parts without their geometry.
  const bool root_alone = GetParam() == static_cast<int>(AssemblyMode::kRootOnly);
  const int exit_code = root_alone ? 3 : 0;
  VRNCreateDirectory(folder / "here");
  Convert(Corpus(kBracket), "here/plain.stp", {"--assembly-mode", mode, "--validate"}, exit_code);
  VRNCreateDirectory(folder / "here/z");
  // This second set lies one folder deeper, so the single rename below moves both. A reference
  // that held the path of "here" would then lead nowhere.
  Convert(Corpus(kBracket), "here/z/inch.stpZ", {"--assembly-mode", mode, "--unit", "inch"},
          exit_code);
  ASSERT_EQ(std::rename((folder / "here").c_str(), (folder / "there").c_str()), 0);
  ExpectConformance();
  if (root_alone) return;

  settings.validation.level = ValidationSettings::kOn;
  for (const char* name : {"there/plain.stp", "there/z/inch.stpZ"}) {
    SCOPED_TRACE(name);
    const VRNDocument_var back = Reopen(name);
    ASSERT_TRUE(back);
    ExpectCorpusTotals(kBracket, *back);
    EXPECT_LT(journal.Worst(), Severity::kDefect) << journal.messages.back().text;
  }
}

// Range leaves out its end, so this runs modes 2 to 9.
INSTANTIATE_TEST_SUITE_P(Export, BracketInEveryMode, Range(2, 10));

TEST_F(CorpusExport, AFullDiskFailsTheCommandAndSparesTheTarget) {
  for (const char* name : {"out.stp", "out.stpZ"}) {
    const Scratch target;
    const std::string path = target.Write(name, "old");
    // The shell limits the size of any file it or its successor writes, then exec puts the
    // converter in its place with the remaining arguments as "$@". VRNTemp points into the
    // target's folder, so a temporary file left behind would show up in the list of files below.
    const ProgramResult result =
        RunProgram({"env", "VRNTemp=" + target.Path(), "sh", "-c", "ulimit -f 16; exec \"$@\"",
                    "sh", PelorinProgram(), "convert", Corpus(kBracket), path});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.err, HasSubstr("Cannot write " + path));
    EXPECT_THAT(target.Files(), ElementsAre(name));
    EXPECT_EQ(ReadWholeFile(path), "old");
  }
}

// Built on ExportTest, this test does not pass through the REQUIRE_TEST_DATA of CorpusExport.
TEST_F(ExportTest, TheExampleConvertsAndHasTheVolumeOfItsDrawing) {
  constexpr double kPi = std::numbers::pi;
  // A square of side 2r exceeds its inscribed circle by (4 - pi) * r * r, which is what four
  // corners rounded with r = 10 take away, about 85.84. The whole plate comes to about 87304.8.
  const double plate = 8 * (140 * 80 - (4 - kPi) * 10 * 10 - 4 * kPi * 4 * 4);
  const double post = 12 * (36 * 40 + kPi * 18 * 18 / 2 - kPi * 6 * 6);
  const double shaft = 110 * kPi * 6 * 6;
  // The bracket is 1156 - 36 - 320 = 800, so the wheel is 14 * pi * 800, about 35185.8. With two
  // posts of about 22030.1 and the shaft of about 12440.7, the sum is about 178991.5.
  const double wheel = 14 * kPi * (34 * 34 - 6 * 6 - 5 * 8 * 8);
  const ProgramResult result = RunPelorin(
      {"convert", SourceFile("examples/flywheel_stand.stp"), folder / "out.stp", "--validate"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NEAR(MeasureContent(*Reopen()).volume, plate + 2 * post + shaft + wheel, 1e-3);
}

}  // namespace
}  // namespace pelorin
