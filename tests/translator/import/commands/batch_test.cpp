// Batch conversion of STEP files to native documents, and its road to Kvdoc files.
#include <gmock/gmock.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/exchange/command_interfaces.h"
#include "host/exchange/interfaces.h"
#include "host/step/commands.h"
#include "support/imported.h"
#include "support/journal_texts.h"
#include "support/programs.h"
#include "support/settings.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using namespace ::testing;
using nlohmann::json;

// The corpus files whose totals another program measured, as solids, volume, area and centroid.
std::map<std::string, json> MeasuredCorpus() {
  std::map<std::string, json> files;
  const json expected = json::parse(ReadWholeFile(Corpus("expected.json")));
  for (const auto& file : expected.items()) {
    // ExpectTotals reads these totals, so entries without solids are left out. A key with a slash,
    // such as "sub/a.stp", is skipped too: the batch test writes all its inputs flat into one
    // folder and finds them again by bare name.
    if (file.value().contains("solids") && file.key().find('/') == std::string::npos) {
      files[file.key()] = file.value();
    }
  }
  return files;
}

// Volume and area are compared as ratios, so an expected volume of 2000 accepts 1998 to 2002,
// whatever the size of the part. The expected values must not be zero, as they are divisors. The
// centroid may lie at zero and is therefore compared by absolute distance on each axis.
void ExpectTotals(const json& expected, const json& totals, const std::string& name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(totals["solids"], expected["solids"]);
  EXPECT_NEAR(totals["volume"].get<double>() / expected["volume"].get<double>(), 1, 1e-3);
  EXPECT_NEAR(totals["area"].get<double>() / expected["area"].get<double>(), 1, 1e-3);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(totals["centroid"][axis].get<double>(), expected["centroid"][axis].get<double>(),
                0.05);
  }
}

TEST(Batch, ConvertsTheCorpusPastABrokenFileAndTheDocumentsStandAlone) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const std::map<std::string, json> corpus = MeasuredCorpus();
  std::vector<std::string> command = {"batch", "--output", folder / "out"};
  for (const auto& [name, totals] : corpus) {
    // The inputs are copies in the scratch folder, which lets the test delete them later without
    // touching the corpus.
    command.push_back(folder.Write("in/" + name, ReadWholeFile(Corpus(name))));
  }
  const std::string whole = ReadWholeFile(Corpus("screw_ap214.stp"));
  // Checked before the insertion below, which needs at least eight elements in the command: three
  // leading words and more than ten files give at least fourteen.
  ASSERT_GT(corpus.size(), 10U);
  // Position 8 comes after the three leading words and five corpus files, so good files stand on
  // both sides of the broken one. A batch that stopped at the failure would print too few
  // documents.
  command.insert(command.begin() + 8, folder.Write("in/broken.stp", whole.substr(0, 5000)));
  const ProgramResult result = RunPelorin(command);
  // One failed file makes the exit code 1, although the others are converted and their documents
  // are printed one to a line.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, HasSubstr(folder / "in/broken.stp"));
  std::vector<std::string> converted;
  for (const std::string_view line : Split(result.out, "\n")) {
    // The piece after the last newline is empty and is no document.
    if (!line.empty()) converted.emplace_back(line);
  }
  EXPECT_THAT(converted, SizeIs(corpus.size()));

  // The documents need neither the STEP files nor the process that wrote them.
  std::filesystem::remove_all(folder / "in");
  for (const std::string& document : converted) {
    const ProgramResult opened = RunPelorin({"open", "--json", "--validate", document});
    ASSERT_EQ(opened.exit_code, 0) << document << '\n' << opened.err;
    // Leads from a document back to its totals: "out/screw_ap214.VRNPart" gives "screw_ap214.stp".
    // The check that follows keeps corpus.at from throwing on an unknown name.
    const std::string source = VRNSplitPath(document).name + ".stp";
    ASSERT_TRUE(corpus.contains(source)) << document;
    ExpectTotals(corpus.at(source), json::parse(opened.out)["totals"], source);
  }
}

TEST(Batch, SeveralProcessesConvertAtOnce) {
  const Scratch folder;
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  file.Place(top, file.Part("cube"));
  std::string inputs;
  for (int copy = 0; copy < 12; ++copy) {
    inputs += folder.Write(Concat("in/", copy, ".stp"), file.Text()) + '\n';
  }
  // As a user fills the machine's cores.
  const ProgramResult result =
      RunProgram({"sh", "-c", "xargs -P 6 -n 2 \"$0\" batch --output \"$1\" < \"$2\"",
                  PelorinProgram(), folder / "out", folder.Write("list", inputs)});
  // xargs exits with a code other than zero when one of its runs fails, so this one check covers
  // them all.
  ASSERT_EQ(result.exit_code, 0) << result.err;
  for (int copy = 0; copy < 12; ++copy) {
    const Imported imported(folder / Concat("out/", copy, ".VRNProduct"));
    EXPECT_EQ(imported.Tree(), "top(cube)");
    EXPECT_EQ(imported.Solids(), 1U);
  }
}

TEST(Batch, AttributesAndPlacementsSurviveTheNativeDocument) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  const BuiltProduct bought = file.Part("bolt");
  // Two edits turn the plain formation into the subtype that states a source. The first changes
  // the entity's name, identifier and description; the second adds the source as the last
  // argument, giving ('v2','made elsewhere',#n,.BOUGHT.).
  file.Edit(bought.formation, "PRODUCT_DEFINITION_FORMATION('version',''",
            "PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('v2','made elsewhere'");
  file.Edit(bought.formation, ")", ",.BOUGHT.)");
  file.Place(top, bought,
             {.name = "b1",
              .in_parent = file.Frame({1, 2, 3}, VRNMathVector{0, 0, 1}, VRNMathVector{0, 1, 0})});
  const Scratch folder;
  VRNCreateDirectory(folder / "out");
  // The directory has no separator at its end.
  const std::optional<VRNUnicodeString> saved =
      BatchConvertFile(folder.Write("in/top.stp", file.Text()), folder / "out");
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, folder / "out/top.VRNProduct");

  const Imported imported(*saved);
  ASSERT_EQ(imported.Tree(), "top(bolt)");
  VRNProduct& instance = imported.Instance({0});
  EXPECT_EQ(instance.GetOccurrence().name, "b1");
  const VRNMathTransformation& placement = instance.GetOccurrence().placement;
  // The frame has its z axis along z and its x axis along y, so the local point (1, 0, 0) turns to
  // (0, 1, 0) and, moved by (1, 2, 3), lands on (1, 3, 3). The origin alone, checked next, would
  // not reveal a lost rotation.
  EXPECT_LT(Distance(placement * VRNMathPoint{1, 0, 0}, {1, 3, 3}), 1e-9);
  EXPECT_LT(Distance(placement * VRNMathPoint{0, 0, 0}, {1, 2, 3}), 1e-9);
  const ProductProperties& bolt = instance.GetReferenceProduct()->Properties();
  EXPECT_EQ(bolt.part_number, "bolt");
  EXPECT_EQ(bolt.name, "name");
  // The description is the product's own; the formation's 'made elsewhere' must not take its
  // place.
  EXPECT_EQ(bolt.description, "description");
  EXPECT_EQ(bolt.version, "v2");
  EXPECT_EQ(bolt.source, ProductSource::kBought);
  EXPECT_EQ(imported.Solids(), 1U);
}

TEST(Batch, AFolderThatCannotBeWrittenFailsTheFile) {
  StepBuilder file;
  file.Part("cube");
  const Scratch folder;
  // Writing this file makes a folder of the very name that the document needs. Saving then fails
  // even for a user whom file permissions do not stop.
  folder.Write("out/cube.VRNPart/taken", "");
  const Journal journal;
  EXPECT_FALSE(BatchConvertFile(folder.Write("cube.stp", file.Text()), folder / "out"));
  EXPECT_EQ(journal.Worst(), Severity::kError);
  // The exact list also shows that the failed save left no partial file behind.
  EXPECT_THAT(folder.Files(), ElementsAre("cube.stp", "out/cube.VRNPart/taken"));
}

// The Kvdoc writer, which this host lacks.
std::vector<std::string> kvdoc_calls;

// Notes the calls in their order, with each option as "name=value". GetOptionStatus and
// SetLogError note nothing, so they do not appear in the lists that the test expects.
class FakeKvdocWriter : public Implements<FakeKvdocWriter, VRNIExchangeOutputDocument> {
  HRESULT Initialize() override { return Call("Initialize"); }
  HRESULT SetConversionOptions(const NamedTexts& options) override {
    for (const auto& [name, value] : options) Call(Concat(name, '=', value));
    return S_OK;
  }
  HRESULT GetOptionStatus(std::string_view, int&, VRNUnicodeString&) override { return E_FAIL; }
  HRESULT Import(const VRNIExchangeInputDocument_var& input) override {
    return input ? Call("Import") : E_FAIL;
  }
  HRESULT SaveAs(const VRNUnicodeString& path) override { return Call("SaveAs " + path); }
  HRESULT Close() override { return Call("Close"); }
  HRESULT SetLogError(VRNIExchangeLogError_var) override { return S_OK; }

  // The converter obtains the writer through the registry and the test never holds the object, so
  // the calls go to a list outside the class. A test must clear it before it counts.
  static HRESULT Call(const std::string& call) {
    kvdoc_calls.push_back(call);
    return S_OK;
  }
};

TEST(Batch, KvdocFilesAreWrittenByTheirWriterOrNotAtAll) {
  StepBuilder file;
  file.Part("cube");
  const Scratch folder;
  const std::string input = folder.Write("a.stp", file.Text());
  const auto converter = NewLateTyped<VRNIDXConvert>("stp");
  VRNUnicodeString type = "KVDOC";
  {
    const Journal journal;
    EXPECT_EQ(converter->ConvertFile(input, folder / "out", type), E_FAIL);
    // The type is passed in and out: "KVDOC" comes back in lower case even though the conversion
    // fails, and the calls below pass it on in that form.
    EXPECT_EQ(type, "kvdoc");
    EXPECT_THAT(MessageTexts(journal, "VRNStepMsg.AbsentComponent"), SizeIs(1));
  }

  kvdoc_calls.clear();
  const Registered<FakeKvdocWriter> writer({.extends = {"VRNQVEXMCADPRODUCTDOCUMENT"}});
  // An empty output folder is refused before the writer is used at all: not even Close is noted.
  EXPECT_EQ(converter->ConvertFile(input, "", type), E_FAIL);
  EXPECT_THAT(kvdoc_calls, IsEmpty());
  EXPECT_EQ(converter->ConvertFile(input, folder / "out", type), S_OK);
  // The order matters: the options are set between Initialize and Import, and the file is saved
  // before Close. Its name is the input's with the type as extension, "a.stp" to "a.kvdoc".
  EXPECT_THAT(kvdoc_calls,
              ElementsAre("Initialize", "Geometry_type=Tessellated", "QVEX_3D_ANNOTATIONS=TRUE",
                          "Output_data_format=kvdoc", "Generated_data_directory=" + folder / "out",
                          "Import", "SaveAs " + folder / "out/a.kvdoc", "Close"));

  kvdoc_calls.clear();
  EXPECT_EQ(converter->ConvertFile(folder / "missing.stp", folder / "out", type), E_FAIL);
  // A missing input fails before Initialize, yet the writer is still closed.
  EXPECT_THAT(kvdoc_calls, ElementsAre("Close"));
}

}  // namespace
}  // namespace pelorin
