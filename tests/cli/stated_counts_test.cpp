// A count that a written file states is a whole number wherever the schema has an entity for
// one, and a count stated as a real, as stored files hold it, is read all the same.
#include <gmock/gmock.h>

#include <regex>

#include "host/base/files.h"
#include "host/base/text.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::HasSubstr;
using testing::Not;

// The stand's root places the plate and the spindle; the spindle two posts, the shaft and the
// flywheel.
TEST(StatedCounts, CountsAreWrittenAsIntegersAndReadAsReals) {
  const Scratch folder;
  const std::string stand = SourceFile("examples/flywheel_stand.stp");
  const std::regex integer_count(R"((INTEGER_REPRESENTATION_ITEM\('[^']*',)(\d+)\))");
  for (const auto& [schema, edition] :
       {std::pair{"ap203e2", StepEdition::kAp203e2}, std::pair{"ap242", StepEdition::kAp242},
        std::pair{"ap242e2", StepEdition::kAp242e2}}) {
    SCOPED_TRACE(schema);
    const std::string written = folder / Concat(schema, ".stp");
    const ProgramResult converted =
        RunPelorin({"convert", stand, written, "--validate", "--assembly-properties", "true",
                    "--schema", schema});
    ASSERT_EQ(converted.exit_code, 0) << converted.err;
    const std::string text = ReadWholeFile(written);
    EXPECT_THAT(text, HasSubstr("INTEGER_REPRESENTATION_ITEM('number of children',2)"));
    EXPECT_THAT(text, HasSubstr("INTEGER_REPRESENTATION_ITEM('number of children',4)"));
    EXPECT_THAT(text, HasSubstr("INTEGER_REPRESENTATION_ITEM('part user attributes',1)"));
    EXPECT_FALSE(
        std::regex_search(text, std::regex(R"(INTEGER_REPRESENTATION_ITEM\('[^']*',-?\d*\.)")))
        << "a count written as a real";
    EXPECT_EQ(Part21Findings(written, LongFormOf(edition)), "");

    const std::string as_reals = std::regex_replace(text, integer_count, "$1$2.)");
    ASSERT_THAT(as_reals, HasSubstr("'number of children',4.)"));
    const std::string stored = folder.Write(Concat(schema, "_reals.stp"), as_reals);
    const ProgramResult opened =
        RunPelorin({"open", stored, "--validate", "--assembly-properties", "true"});
    EXPECT_EQ(opened.exit_code, 0) << opened.err;
    EXPECT_THAT(opened.out, HasSubstr("\nvalidation   passed\n"));
    EXPECT_THAT(opened.err, Not(HasSubstr("not checked")));
  }
}

}  // namespace
}  // namespace pelorin
