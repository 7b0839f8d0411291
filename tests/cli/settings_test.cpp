#include <gmock/gmock.h>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::HasSubstr;
using testing::Not;

const std::string kStand = SourceFile("examples/flywheel_stand.stp");

TEST(SettingsFile, NamesTheOptionsOfTheCommandLine) {
  const Scratch folder;
  const std::string settings =
      folder.Write("pelorin.ini", "unit = inch\nauthor = \"Ann Smith\"\nexport-colours = false\n");
  const ProgramResult result =
      RunPelorin({"convert", kStand, folder / "out.stp", "--settings", settings});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string written = ReadWholeFile(folder / "out.stp");
  EXPECT_THAT(written, HasSubstr("CONVERSION_BASED_UNIT('INCH'"));
  EXPECT_THAT(written, HasSubstr(",('Ann Smith'),"));
  EXPECT_THAT(written, Not(HasSubstr("COLOUR_RGB")));
}

TEST(SettingsFile, GivesWayToTheCommandLine) {
  const Scratch folder;
  const std::string settings = folder.Write("pelorin.ini", "unit = inch\n");
  const ProgramResult result =
      RunPelorin({"convert", kStand, folder / "out.stp", "--settings", settings, "--unit", "mm"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_THAT(ReadWholeFile(folder / "out.stp"), Not(HasSubstr("'INCH'")));
}

TEST(SettingsFile, WithANameNoOptionHasIsWrongUsage) {
  const Scratch folder;
  const std::string settings = folder.Write("pelorin.ini", "export-colors = false\n");
  const ProgramResult result =
      RunPelorin({"convert", kStand, folder / "out.stp", "--settings", settings});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_THAT(result.err, HasSubstr("export-colors"));
  EXPECT_FALSE(IsAReadableFile(folder / "out.stp"));
}

}  // namespace
}  // namespace pelorin
