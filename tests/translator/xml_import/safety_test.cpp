// AP242 XML files that are broken, foreign or hostile, opened as a user would open them.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "hand_written.h"
#include "support/programs.h"
#include "support/zip.h"

namespace pelorin {
namespace {

using namespace ::testing;

using HostileXml = HandWrittenXml;

// The totals of the unchanged assembly are the baseline for the other tests, which alter this same
// text.
TEST_F(HostileXml, TheHandWrittenAssemblyHasItsMeasuredTotals) {
  const ProgramResult result =
      RunPelorin({"open", Corpus("xml_assembly/top.stpx"), "--json", "--validate"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto totals = nlohmann::json::parse(result.out)["totals"];
  // The expected values are filed under the path of the file within the corpus.
  const auto expected =
      nlohmann::json::parse(ReadWholeFile(Corpus("expected.json")))["xml_assembly/top.stpx"];
  EXPECT_EQ(totals["solids"], expected["solids"]);
  EXPECT_EQ(totals["faces"], expected["faces"]);
  EXPECT_NEAR(totals["volume"].get<double>(), expected["volume"].get<double>(), 1e-6);
  EXPECT_NEAR(totals["area"].get<double>(), expected["area"].get<double>(), 1e-6);
  for (const int i : {0, 1, 2}) {
    // The centroid is compared one coordinate at a time, with a much wider tolerance than volume
    // and area.
    EXPECT_NEAR(totals["centroid"][i].get<double>(), expected["centroid"][i].get<double>(), 0.05);
  }
}

// The first text is cut off after 3000 characters, the second is well-formed but has a foreign
// root element. All three must end with exit code 1 and a message that gives the file and a line.
TEST_F(HostileXml, ABrokenOrForeignFileFailsAtItsLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"truncated.stpx", top.substr(0, 3000)},
      {"foreign.stpx", "<?xml version=\"1.0\"?>\n<html>\n<body/>\n</html>\n"},
      // Bytes that the declared encoding cannot convert: the parser's library tells of them apart
      // from the parse.
      {"undecodable.stpx",
       "<?xml version=\"1.0\" encoding=\"SHIFT_JIS\"?>\n<n0:Uos>\xff\xfe\x80\x81</n0:Uos>\n"},
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    const ProgramResult result = RunPelorin({"open", folder.Write(name, content)});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.err, ContainsRegex(name + ", line [0-9]+: "));
    // Every line that is not empty must carry the program's own prefix, so a message that the XML
    // library printed by itself would fail the test.
    for (const std::string_view line : Split(result.err, "\n")) {
      if (!line.empty()) {
        EXPECT_THAT(std::string(line), StartsWith("pelorin: "));
      }
    }
  }
}

// Three entities are tried: one that names a local file, one that names a network address, and one
// that grows. Each must make the file fail instead of being expanded.
TEST_F(HostileXml, EntitiesNeverReachOutNorGrowWithoutBound) {
  const std::string secret = folder.Write("secret.txt", "the-secret-text");
  // Each entity repeats the one before it nine or ten times. From about twenty letters in a, the
  // text of h would reach more than a hundred million characters.
  const std::string laughs =
      "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
      "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;\">";
  const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"file", "<!DOCTYPE n0:Uos [<!ENTITY x SYSTEM \"" + secret + "\">]>"},
      {"network", "<!DOCTYPE n0:Uos [<!ENTITY x SYSTEM \"http://192.0.2.1/x\">]>"},
      {"bomb", "<!DOCTYPE n0:Uos [" + laughs + "<!ENTITY x \"&h;\">]>"},
  };
  for (const auto& [name, doctype] : cases) {
    SCOPED_TRACE(name);
    // The entity has to be used in the text, since a mere declaration would give the parser
    // nothing to expand.
    std::string text = Changed("written by hand", "&x;");
    // A DOCTYPE must stand between the XML declaration and the root element. The replacement
    // counts characters from the start, so it relies on the assembly beginning with exactly this
    // header.
    text.replace(0, header.size(), Concat(header, '\n', doctype));
    const std::string file = folder.Write(name + ".stpx", text);
    const ProgramResult result = RunPelorin({"open", file, "--json"});
    EXPECT_EQ(result.exit_code, 1);
    // Both streams are searched, because the text could show up in the JSON as well as in an error
    // message.
    EXPECT_THAT(result.out + result.err, Not(HasSubstr("the-secret-text")));
  }
  // An external subset is not loaded either, and the file is read without it.
  const std::string with_subset = folder.Write(
      "subset.stpx",
      Changed(header, header + "\n<!DOCTYPE n0:Uos SYSTEM \"http://192.0.2.1/x.dtd\">"));
  // Nothing in the text depends on the subset, so here the file opens normally, unlike the three
  // cases above.
  EXPECT_EQ(RunPelorin({"open", with_subset}).exit_code, 0);
}

// The reference to the part file is turned into a reference to the assembly file itself. The exit
// code is 3, not the 1 of a file that cannot be read.
TEST_F(HostileXml, AFileThatNamesItselfIsReadOnce) {
  const std::string file = folder.Write("self.stpx", Changed("\"block.stp\"", "\"self.stpx\""));
  const ProgramResult result = RunPelorin({"open", file});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_THAT(result.err, HasSubstr("self.stpx refers to itself"));
}

TEST_F(HostileXml, ACycleOfOccurrencesIsCut) {
  // The block is made to hold a third pair, which holds blocks again.
  std::string text = Changed(
      "<Occurrence xsi:type=\"n0:SingleOccurrence\" uid=\"occurrence-pair-2\">",
      "<Occurrence xsi:type=\"n0:SingleOccurrence\" uid=\"occurrence-pair-3\"><Id id=\"pair.3\"/>"
      "</Occurrence><Occurrence xsi:type=\"n0:SingleOccurrence\" uid=\"occurrence-pair-2\">");
  // ReplaceAll does not check that it found the place, as Changed does. If the text were not
  // there, no cycle would arise and the expectations below would fail.
  text = ReplaceAll(text, "<DocumentAssignment uid=\"assignment-block\">",
                    "<ViewOccurrenceRelationship xsi:type=\"n0:NextAssemblyOccurrenceUsage\" "
                    "uid=\"usage-pair-3\"><Related uidRef=\"occurrence-pair-3\"/><RelationType>"
                    "<ClassString>next assembly occurrence</ClassString></RelationType>"
                    "</ViewOccurrenceRelationship><DocumentAssignment uid=\"assignment-block\">");
  const ProgramResult result = RunPelorin({"open", folder.Write("cycle.stpx", text)});
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_THAT(result.err, HasSubstr("would contain itself"));
}

// The entry is named "../x": unpacked under that name in the temporary folder, it would land
// beside that folder, in outer.
TEST_F(HostileXml, AnEntryNameOfACompressedFileIsNeverUsed) {
  const Scratch outer;
  VRNCreateDirectory(outer / "temporary");
  const std::string compressed = folder / "inner/evil.stpxZ";
  VRNCreateDirectory(folder / "inner");
  WriteZip(compressed, {{"../x", top}});
  // The part file is put beside the compressed file, where the assembly's reference to it is
  // resolved.
  folder.Write("inner/block.stp", ReadWholeFile(Corpus("xml_assembly/block.stp")));
  // The variable is set through env, so it holds for the started program and not for the test
  // itself.
  const ProgramResult result = RunProgram(
      {"env", "VRNTemp=" + (outer / "temporary"), PelorinProgram(), "open", compressed, "--json"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_THAT(folder.Files(), ElementsAre("block.stp", "inner/block.stp", "inner/evil.stpxZ"));
  // This covers two things: no x has appeared in outer, and the unpacked copy is gone from the
  // temporary folder.
  EXPECT_THAT(outer.Files(), IsEmpty());
}

}  // namespace
}  // namespace pelorin
