// What arrives of annotations and saved views, on the command line as a user runs it: only what
// can be kept, counted as it arrives.
#include <gmock/gmock.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::HasSubstr;
using testing::Not;

using Replacements = std::vector<std::pair<std::string, std::string>>;

// The hand-written sample with texts replaced; the result is the file's path.
std::string WithReplaced(const Scratch& scratch, std::string_view name,
                         const Replacements& replacements) {
  std::string text = ReadWholeFile(Corpus("pmi_block_ap242.stp"));
  for (const auto& [from, to] : replacements) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return scratch.Write(name, text);
}

struct OutOfRange {
  std::string what;
  Replacements replacements;
  int annotations;
  int saved_views;
  std::vector<std::string> messages;
  std::vector<std::string> counts;  // lines of the report's summary
  std::string check;                // of the part's counts, against what arrived
};

// Where the sample places its annotations, and the same out of range.
const Replacements& FarAnnotations() {
  static const Replacements replacements = {
      {"#161=CARTESIAN_POINT('',(0.,-10.,10.));", "#161=CARTESIAN_POINT('',(0.,-10.,1.E300));"},
      {"#176=CARTESIAN_POINT('',(30.,15.,10.));", "#176=CARTESIAN_POINT('',(30.,15.,1.E300));"},
      {"#189=CARTESIAN_POINT('',(10.,0.,10.));", "#189=CARTESIAN_POINT('',(10.,0.,1.E300));"},
      {"#202=CARTESIAN_POINT('',(20.,0.,0.));", "#202=CARTESIAN_POINT('',(20.,0.,1.E300));"}};
  return replacements;
}

// The sample has 4 annotations, 2 annotation planes and 2 saved views.
TEST(AnnotationArrival, AValueOutOfRangeCostsOnlyTheAnnotationOrViewThatHoldsIt) {
  REQUIRE_TEST_DATA();
  const Scratch scratch;
  const std::vector<OutOfRange> cases = {
      {"the camera of a saved view",
       {{"#264=CARTESIAN_POINT('',(20.,10.,110.));", "#264=CARTESIAN_POINT('',(20.,10.,1.E300));"}},
       4,
       1,
       {"The saved view \"Top view\" is left out: it holds a value out of range."},
       {"DRAUGHTING_MODEL: 1 transferred", "DRAUGHTING_MODEL: 1 not transferred",
        "ANNOTATION_OCCURRENCE: 4 transferred", "ANNOTATION_PLANE: 2 transferred"},
       "Saved views: 1 found, 2 stated"},
      {"a point of an annotation",
       {{"COORDINATES_LIST('',18,((0.,10.,0.),", "COORDINATES_LIST('',18,((0.,1.E300,0.),"}},
       3,
       2,
       {"The annotation \"Length 40\" is left out: it holds a value out of range."},
       {"ANNOTATION_OCCURRENCE: 3 transferred", "ANNOTATION_OCCURRENCE: 1 not transferred",
        "DRAUGHTING_MODEL: 2 transferred"},
       "Annotations: 3 found, 4 stated"},
      // What arranges annotations does not arrive without them.
      {"the placements of every annotation",
       FarAnnotations(),
       0,
       0,
       {"The annotation \"Length 40\" is left out", "The annotation \"Datum A\" is left out"},
       {"ANNOTATION_OCCURRENCE: 4 not transferred", "ANNOTATION_PLANE: 2 not transferred",
        "DRAUGHTING_MODEL: 2 not transferred"},
       "Saved views: 0 found, 2 stated"},
  };
  for (const OutOfRange& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WithReplaced(scratch, "far.stp", c.replacements);
    const std::string report = scratch / "report.txt";
    const ProgramResult opened =
        RunPelorin({"open", path, "--json", "--validate", "--report", report});
    // Something of the file did not arrive.
    EXPECT_EQ(opened.exit_code, 3) << opened.err;
    for (const std::string& message : c.messages) EXPECT_THAT(opened.err, HasSubstr(message));
    const nlohmann::json result = nlohmann::json::parse(opened.out);
    EXPECT_EQ(result["validation"], "failed");
    const nlohmann::json& totals = result["totals"];
    EXPECT_EQ(totals["annotations"], c.annotations);
    EXPECT_EQ(totals["saved_views"], c.saved_views);
    const std::string text = ReadWholeFile(report);
    for (const std::string& count : c.counts) EXPECT_THAT(text, HasSubstr("  " + count + '\n'));
    EXPECT_THAT(text, Not(HasSubstr(" 0 transferred")));
    EXPECT_THAT(text, HasSubstr("    " + c.check + '\n'));
    EXPECT_FALSE(std::regex_search(text, std::regex(R"(\b(inf|nan)\b)", std::regex::icase)));
  }
}

// A plane left out costs only itself on both sides: its annotations are written again, on every
// road, in planes of their own, and the file written reopens whole.
TEST(AnnotationArrival, TheAnnotationsOfAPlaneLeftOutAreKeptThroughAConversion) {
  REQUIRE_TEST_DATA();
  const Scratch scratch;
  const std::string path = WithReplaced(
      scratch, "far_plane.stp",
      {{"#213=CARTESIAN_POINT('',(0.,0.,10.));", "#213=CARTESIAN_POINT('',(0.,0.,1.E300));"}});
  for (const std::string target : {"written.stp", "written.VRNPart"}) {
    SCOPED_TRACE(target);
    const std::string written = scratch / target;
    const ProgramResult converted = RunPelorin({"convert", path, written});
    EXPECT_EQ(converted.exit_code, 3) << converted.err;
    EXPECT_THAT(converted.err,
                HasSubstr("The annotation plane \"Top plane\" is left out: it holds a value out of "
                          "range."));
    EXPECT_THAT(converted.err, Not(HasSubstr("lies in no annotation plane")));
    // Back to STEP, from the native part too.
    const std::string again = scratch / "again.stp";
    const ProgramResult rewritten = RunPelorin({"convert", written, again});
    EXPECT_EQ(rewritten.exit_code, 0) << rewritten.err;
    EXPECT_EQ(Part21Findings(again, "ap242e1"), "");
    const ProgramResult opened = RunPelorin({"open", again, "--json", "--validate"});
    EXPECT_EQ(opened.exit_code, 0) << opened.err;
    const nlohmann::json result = nlohmann::json::parse(opened.out);
    EXPECT_EQ(result["totals"]["annotations"], 4);
    EXPECT_EQ(result["totals"]["saved_views"], 2);
    EXPECT_EQ(result["validation"], "passed");
  }
}

size_t CountOf(const std::string& text, std::string_view piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

struct Sample {
  std::string file;
  int annotations;
  int saved_views;
  int links;  // to faces: "Length 40" has two, every other annotation one
};

// A part that arrives as a mesh keeps its annotations, and their links measure on its faces the
// areas that the exact conversion stated. The mesh has 12 triangles of a 40 x 20 x 10 block.
TEST(AnnotationArrival, AnnotationsOfAPartThatArrivesAsAMeshPassTheirChecks) {
  REQUIRE_TEST_DATA();
  const Scratch scratch;
  // How the mesh is written, and asked for when the file is opened.
  struct Road {
    std::string shape;
    std::vector<std::string> opening;
  };
  const std::vector<Road> roads = {{"tessellated", {}},
                                   {"both", {"--prefer-tessellation", "true"}}};
  for (const Sample& sample :
       {Sample{"pmi_block_ap242.stp", 4, 2, 5}, Sample{"pmi_block_ap214.stp", 2, 0, 3}}) {
    for (const Road& road : roads) {
      SCOPED_TRACE(sample.file + ' ' + road.shape);
      const std::string written = scratch / "written.stp";
      const ProgramResult converted = RunPelorin(
          {"convert", Corpus(sample.file), written, "--validate", "--shape", road.shape});
      ASSERT_EQ(converted.exit_code, 0) << converted.err;

      const std::string report = scratch / "report.txt";
      std::vector<std::string> open = {"open", written, "--validate", "--json", "--report", report};
      open.insert(open.end(), road.opening.begin(), road.opening.end());
      const ProgramResult opened = RunPelorin(open);
      EXPECT_EQ(opened.exit_code, 0) << opened.err;
      const nlohmann::json result = nlohmann::json::parse(opened.out);
      EXPECT_EQ(result["validation"], "passed");
      EXPECT_EQ(result["totals"]["solids"], 0);
      EXPECT_EQ(result["totals"]["triangles"], 12);
      EXPECT_EQ(result["totals"]["annotations"], sample.annotations);
      EXPECT_EQ(result["totals"]["saved_views"], sample.saved_views);
      const std::string text = ReadWholeFile(report);
      EXPECT_EQ(CountOf(text, ", its geometry: passed"), sample.annotations);
      EXPECT_EQ(CountOf(text, "FAILED"), 0);

      // Written again from the mesh, the links name its faces.
      const std::string again = scratch / "again.stp";
      std::vector<std::string> convert = {"convert", written, again, "--validate"};
      convert.insert(convert.end(), road.opening.begin(), road.opening.end());
      const ProgramResult rewritten = RunPelorin(convert);
      ASSERT_EQ(rewritten.exit_code, 0) << rewritten.err;
      EXPECT_EQ(CountOf(ReadWholeFile(again), "GEOMETRIC_ITEM_SPECIFIC_USAGE("), sample.links);
      EXPECT_EQ(Part21Findings(again, "ap242e1"), "");
    }
  }
}

// A schema that cannot hold a mesh still holds the annotations of a mesh-only part, alone and in
// an assembly; one that cannot hold them either says so. The sample has 4 annotations and 2 saved
// views.
TEST(AnnotationArrival, TheAnnotationsOfAMeshOnlyPartReachASchemaWithoutMeshes) {
  REQUIRE_TEST_DATA();
  const Scratch scratch;
  const std::string mesh = scratch / "mesh.stp";
  ASSERT_EQ(RunPelorin({"convert", Corpus("pmi_block_ap242.stp"), mesh, "--shape", "tessellated"})
                .exit_code,
            0);
  const std::string board = scratch / "board.VRNProduct";
  ASSERT_EQ(RunPelorin({"convert", Corpus("circuit_board_ap214.stp"), board}).exit_code, 0);
  const std::string assembly = scratch / "with_mesh.VRNProduct";
  ASSERT_EQ(RunPelorin({"insert", board, mesh, "--output", assembly}).exit_code, 0);
  struct Case {
    std::string source;
    std::string schema;
    std::string mode;
    int annotations;
    int saved_views;
    std::string said;
  };
  const std::string left_out =
      "The annotations and saved views of pmi_block are left out: this schema cannot hold them.";
  const std::vector<Case> cases = {
      {mesh, "ap214e3", "1", 4, 2, ""},
      {assembly, "ap214e3", "1", 4, 2, ""},
      {assembly, "ap214e3", "2", 4, 2, ""},
      {mesh, "ap214", "1", 0, 0, left_out},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(Concat(c.source, ' ', c.schema, " mode ", c.mode));
    const std::string folder = scratch / Concat("case", i);
    std::filesystem::create_directory(folder);
    const std::string written = folder + "/written.stp";
    const ProgramResult converted =
        RunPelorin({"convert", c.source, written, "--schema", c.schema, "--assembly-mode", c.mode});
    EXPECT_EQ(converted.exit_code, 3) << converted.err;
    EXPECT_THAT(converted.err, HasSubstr("pmi_block is written without geometry"));
    EXPECT_THAT(converted.err, HasSubstr(c.said));
    EXPECT_EQ(Part21Findings(written, c.schema == "ap214" ? "ap214e1" : "ap214e3"), "");
    const ProgramResult opened = RunPelorin({"open", written, "--json"});
    const nlohmann::json result = nlohmann::json::parse(opened.out);
    EXPECT_EQ(result["totals"]["annotations"], c.annotations);
    EXPECT_EQ(result["totals"]["saved_views"], c.saved_views);
  }
}

// Assembly annotations go to the assembly's file where the parts have files of their own, and to
// the part's file where the assembly has no file that holds it; either way they come back to the
// part. The sample has 4 annotations and 2 saved views.
TEST(AnnotationArrival, AnnotationsOfAnInsertedPartComeBackFromEveryAssemblyMode) {
  REQUIRE_TEST_DATA();
  const Scratch scratch;
  const std::string board = scratch / "board.VRNProduct";
  ASSERT_EQ(RunPelorin({"convert", Corpus("circuit_board_ap214.stp"), board}).exit_code, 0);
  const std::string product = scratch / "with_block.VRNProduct";
  const ProgramResult inserted =
      RunPelorin({"insert", board, Corpus("pmi_block_ap242.stp"), "--output", product});
  ASSERT_EQ(inserted.exit_code, 0) << inserted.err;
  for (const char* mode : {"1", "2", "5"}) {
    SCOPED_TRACE(Concat("mode ", mode));
    const std::string folder = scratch / Concat("mode", mode);
    std::filesystem::create_directory(folder);
    const std::string written = folder + "/board.stp";
    const ProgramResult converted =
        RunPelorin({"convert", product, written, "--assembly-mode", mode, "--assembly-annotations",
                    "true", "--validate"});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    const ProgramResult opened = RunPelorin({"open", written, "--validate", "--json"});
    EXPECT_EQ(opened.exit_code, 0) << opened.err;
    const nlohmann::json result = nlohmann::json::parse(opened.out);
    EXPECT_EQ(result["totals"]["annotations"], 4);
    EXPECT_EQ(result["totals"]["saved_views"], 2);
    EXPECT_EQ(result["validation"], "passed");
  }
}

}  // namespace
}  // namespace pelorin
