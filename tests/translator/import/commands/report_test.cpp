// The report of an import, whose lines come in the order in which the import does its work.
#include <gmock/gmock.h>

#include "host/step/commands.h"
#include "support/imported.h"
#include "support/journal_texts.h"
#include "support/settings.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using namespace ::testing;

// Where each text first is in the text, in the order given; npos for one that is not there.
std::vector<size_t> PlacesIn(const std::string& text, const std::vector<std::string>& wanted) {
  std::vector<size_t> places;
  for (const std::string& each : wanted) places.push_back(text.find(each));
  return places;
}

TEST(ImportReport, OpeningThenStartThenAttributeChecksThenGeometryChecks) {
  TestSettings settings;
  settings.validation.level = ValidationSettings::kOn;
  StepBuilder file;
  const BuiltProduct kit = file.Product("kit");
  file.Place(kit, file.Part("cube"));
  const Imported built(file);
  ASSERT_TRUE(built.document);
  built.document->RootProduct().Properties().user_properties = {
      {.name = "material", .value = "oak", .type = "string"}};
  const Scratch folder;
  ASSERT_EQ(SaveDocument(*built.document, folder / "kit.stp"), S_OK);

  // A flaw that the reader names while the file is opened.
  std::string text = ReadWholeFile(folder / "kit.stp");
  text.insert(text.rfind("ENDSEC;"), "#99999=NO_SUCH_ENTITY();\n");
  const Imported imported(folder.Write("kit.stp", text));
  ASSERT_TRUE(imported.document);
  const std::vector<size_t> places =
      PlacesIn(imported.journal.report, {"NO_SUCH_ENTITY is not an entity", "\nStart of kit.stp",
                                         "UDA check of kit", "GVP check of kit"});
  EXPECT_THAT(places, Not(Contains(std::string::npos))) << imported.journal.report;
  EXPECT_TRUE(std::ranges::is_sorted(places)) << imported.journal.report;
}

TEST(ImportReport, AWarningCarriesItsLabelOnce) {
  StepBuilder file;
  const BuiltProduct part = file.Product("part");
  file.AddItem(part, file.Cube());
  file.Place(file.Product("top"), part);
  const Imported imported(file);
  EXPECT_THAT(imported.journal.report,
              HasSubstr("\n<W> SHAPE REPRESENTATION pointing directly to geometry : " +
                        part.representation + '\n'));
}

}  // namespace
}  // namespace pelorin
