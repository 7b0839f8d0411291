// What arrives of annotations and saved views, on the command line as a user runs it: only what
// can be kept, counted as it arrives.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::HasSubstr;

// The hand-written sample with one text replaced; the result is the file's path.
std::string WithReplaced(const Scratch& scratch, std::string_view name, std::string_view from,
                         std::string_view to) {
  std::string text = ReadWholeFile(Corpus("pmi_block_ap242.stp"));
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return scratch.Write(name, text);
}

struct OutOfRange {
  std::string what;
  std::string from;  // a text of the sample
  std::string to;
  int annotations;
  int saved_views;
  std::string message;
  std::vector<std::string> counts;  // lines of the report's summary
};

// The sample has 4 annotations, 2 annotation planes and 2 saved views.
TEST(AnnotationArrival, AValueOutOfRangeCostsOnlyTheAnnotationOrViewThatHoldsIt) {
  REQUIRE_TEST_DATA();
  const Scratch scratch;
  const std::vector<OutOfRange> cases = {
      {"the camera of a saved view",
       "#264=CARTESIAN_POINT('',(20.,10.,110.));",
       "#264=CARTESIAN_POINT('',(20.,10.,1.E300));",
       4,
       1,
       "The saved view \"Top view\" is left out: it holds a value out of range.",
       {"DRAUGHTING_MODEL: 1 transferred", "DRAUGHTING_MODEL: 1 not transferred",
        "ANNOTATION_OCCURRENCE: 4 transferred", "ANNOTATION_PLANE: 2 transferred"}},
      {"the placement of an annotation",
       "#161=CARTESIAN_POINT('',(0.,-10.,10.));",
       "#161=CARTESIAN_POINT('',(0.,-10.,1.E300));",
       3,
       2,
       "The annotation \"Length 40\" is left out: it holds a value out of range.",
       {"ANNOTATION_OCCURRENCE: 3 transferred", "ANNOTATION_OCCURRENCE: 1 not transferred",
        "DRAUGHTING_MODEL: 2 transferred"}},
  };
  for (const OutOfRange& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WithReplaced(scratch, "far.stp", c.from, c.to);
    const std::string report = scratch / "report.txt";
    const ProgramResult opened =
        RunPelorin({"open", path, "--json", "--validate", "--report", report});
    // Something of the file did not arrive.
    EXPECT_EQ(opened.exit_code, 3) << opened.err;
    EXPECT_THAT(opened.err, HasSubstr(c.message));
    const nlohmann::json totals = nlohmann::json::parse(opened.out)["totals"];
    EXPECT_EQ(totals["annotations"], c.annotations);
    EXPECT_EQ(totals["saved_views"], c.saved_views);
    const std::string text = ReadWholeFile(report);
    for (const std::string& count : c.counts) EXPECT_THAT(text, HasSubstr("  " + count + '\n'));
    EXPECT_FALSE(std::regex_search(text, std::regex(R"(\b(inf|nan)\b)", std::regex::icase)));
  }
}

}  // namespace
}  // namespace pelorin
