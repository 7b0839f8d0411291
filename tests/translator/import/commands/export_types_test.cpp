// The export types, through which the host converts STEP files to and from its own documents.
#include <gmock/gmock.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/document/product.h"
#include "host/document/totals.h"
#include "host/exchange/command_interfaces.h"
#include "host/step/commands.h"
#include "host/step/tools.h"
#include "support/imported.h"
#include "support/journal_texts.h"
#include "support/programs.h"
#include "support/settings.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using namespace ::testing;

std::string AssemblyText() {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  file.Place(top, file.Part("cube"));
  file.Place(top, file.Part("block", 20), {.in_parent = file.Frame({50, 0, 0})});
  return file.Text();
}

Var<VRNIExportTypeManager> ExportType(std::string_view name) {
  return NewLateTyped<VRNIExportTypeManager>(name);
}

// A STEP file opened as a document of the host, which holds the document that its import made.
VRNDocument_var OpenedStepFile(const std::string& path) {
  VRNDocument_var file = VRNDocumentServices::New("stp");
  Var<VRNIPersistent>(file)->LoadFromFile(path);
  return file;
}

class ExportTypes : public Test {
 protected:
  Scratch folder;
  TestSettings settings;
  Journal journal;
};

TEST_F(ExportTypes, AnOpenedStepFileIsSavedAsTheDocumentItsImportMade) {
  const VRNDocument_var file = OpenedStepFile(folder.Write("in.stp", AssemblyText()));
  for (const char* target : {"a.VRNPart", "b.stp", "c"}) {
    EXPECT_EQ(ExportType("stp_VRNPart")->ExportDocument(file.get(), folder / target), S_OK);
  }
  EXPECT_THAT(folder.Files(), IsSupersetOf({"a.VRNProduct", "b.VRNProduct", "c.VRNProduct"}));
  EXPECT_EQ(Imported(folder / "a.VRNProduct").Tree(), "top(cube,block)");

  const VRNDocument_var empty = VRNDocumentServices::New("stp");
  EXPECT_EQ(ExportType("stp_VRNProduct")->ExportDocument(empty.get(), folder / "d.VRNPart"),
            E_FAIL);
  EXPECT_EQ(ExportType("stp_VRNProduct")->ExportDocument(nullptr, folder / "e.VRNPart"), E_FAIL);
}

TEST_F(ExportTypes, ANativeDocumentIsSavedAsStepCompressedByItsExtension) {
  const VRNDocument_var document = OpenFile(folder.Write("in.stp", AssemblyText()));
  ASSERT_TRUE(document);
  // A folder whose name holds ".stpZ" changes nothing.
  const std::string target = folder / "x.stpZ.d/a.stpZ";
  VRNCreateDirectory(folder / "x.stpZ.d");
  EXPECT_EQ(ExportType("VRNProduct_stpZ")->ExportDocument(document.get(), target), S_OK);
  EXPECT_FALSE(VRNStepTools::AreZipSTEPAuthorized());
  EXPECT_EQ(RunProgram({"gzip", "-t", target}).exit_code, 0);
  EXPECT_EQ(Imported(target).Tree(), "top(cube,block)");

  // Only the extension decides, not a native type's name inside the file's name.
  const std::string plain = folder / "bolt.VRNPart.stp";
  EXPECT_EQ(ExportType("VRNProduct_stpZ")->ExportDocument(document.get(), plain), S_OK);
  EXPECT_THAT(ReadWholeFile(plain), StartsWith("ISO-10303-21;"));
}

TEST_F(ExportTypes, TheHostMeshesEveryPlacedPartIntoOneGraphicFile) {
  const std::string input = folder.Write("in.stp", AssemblyText());
  const VRNDocument_var document = OpenFile(input);
  ASSERT_TRUE(document);
  EXPECT_EQ(ConvertFile(input, folder / "a.wvr"), S_OK);
  EXPECT_EQ(SaveDocument(*document, folder / "b.wvr"), S_OK);
  EXPECT_EQ(ExportType("stp_wvr")->ExportData(input, folder / "c.wvr"), S_OK);
  EXPECT_EQ(ExportType("prt_wvr")->ExportDocument(OpenedStepFile(input).get(), folder / "d.wvr"),
            S_OK);
  // A cube of 10 at the origin and one of 20 at x = 50: each square face is two triangles, and
  // the centroid is that of the areas, 600 about (5, 5, 5) and 2400 about (60, 10, 10).
  for (const char* target : {"a.wvr", "b.wvr", "c.wvr", "d.wvr"}) {
    SCOPED_TRACE(target);
    const VRNDocument_var graphic = OpenFile(folder / target);
    ASSERT_TRUE(graphic);
    EXPECT_EQ(graphic->GetType(), "wvr");
    EXPECT_EQ(CountContent(*graphic).triangles, 24U);
    const MassProperties mass = MeasureContent(*graphic);
    EXPECT_NEAR(mass.area, 3000, 1e-6);
    EXPECT_NEAR(Distance(mass.centroid, {49, 9, 9}), 0, 1e-6);
  }
}

TEST_F(ExportTypes, AFailedGraphicConversionLeavesTheTargetAsItWas) {
  const std::string target = folder.Write("a.wvr", "mine");
  EXPECT_EQ(ConvertFile(folder.Write("bad.stp", "ISO-10303-21;\nHEADER;"), target), E_FAIL);
  StepBuilder empty;
  empty.Product("top");
  EXPECT_EQ(ConvertFile(folder.Write("empty.stp", empty.Text()), target), E_FAIL);
  EXPECT_THAT(MessageTexts(journal, "VRNStepMsg.NoGraphic"), ElementsAre(HasSubstr("empty.stp")));
  // A STEP document whose import never ran made no document to show.
  EXPECT_EQ(ExportType("prt_wvr")->ExportDocument(VRNDocumentServices::New("stp").get(), target),
            E_FAIL);
  EXPECT_EQ(ExportType("prt_wvr")->ExportDocument(nullptr, target), E_FAIL);
  EXPECT_EQ(ReadWholeFile(target), "mine");
  EXPECT_EQ(ConvertFile(folder.Write("in.stp", AssemblyText()), folder / "no/such/a.wvr"), E_FAIL);
  EXPECT_THAT(folder.Files(), ElementsAre("a.wvr", "bad.stp", "empty.stp", "in.stp"));
}

// An outside converter that is installed later serves in place of the host's.
std::vector<std::string> graphic_calls;

class FakeGraphicConverter : public Implements<FakeGraphicConverter, VRNIExportTypeManager> {
  HRESULT ExportData(const VRNUnicodeString& input, const VRNUnicodeString& output) override {
    graphic_calls.push_back(
        Concat(VRNSplitPath(input).FileName(), " to ", VRNSplitPath(output).FileName()));
    return S_OK;
  }
  HRESULT ExportDocument(VRNDocument* document, const VRNUnicodeString& target) override {
    graphic_calls.push_back(Concat(document->GetType(), " to ", VRNSplitPath(target).FileName()));
    return S_OK;
  }
};

TEST_F(ExportTypes, TheGraphicFormatIsTheNewestConvertersWork) {
  const std::string input = folder.Write("in.stp", AssemblyText());
  const VRNDocument_var document = OpenFile(input);
  ASSERT_TRUE(document);
  graphic_calls.clear();
  const Registered<FakeGraphicConverter> converter({.extends = {"prt_wvr"}});
  EXPECT_EQ(ConvertFile(input, folder / "a.wvr"), S_OK);
  EXPECT_EQ(SaveDocument(*document, folder / "b.wvr"), S_OK);
  EXPECT_EQ(ExportType("stp_wvr")->ExportData(input, folder / "c.wvr"), S_OK);
  EXPECT_THAT(graphic_calls,
              ElementsAre("in.stp to a.wvr", "VRNProduct to b.wvr", "in.stp to c.wvr"));
  EXPECT_THAT(folder.Files(), ElementsAre("in.stp"));
}

TEST(ConvertCommand, ConvertsToAndFromNativeDocuments) {
  const Scratch folder;
  const std::string input = folder.Write("in.stp", AssemblyText());
  ProgramResult result = RunPelorin({"convert", input, folder / "out/top.VRNProduct"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(folder.Files(), ElementsAre("in.stp"));

  result = RunPelorin({"convert", input, folder / "top.VRNPart"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr("top.VRNProduct"));
  std::filesystem::remove(input);
  result = RunPelorin({"convert", folder / "top.VRNProduct", folder / "again.stp"});
  ASSERT_EQ(result.exit_code, 0) << result.err;

  TestSettings settings;
  settings.validation.level = ValidationSettings::kOn;
  const Imported again(folder / "again.stp");
  EXPECT_EQ(again.Tree(), "top(cube,block)");
  EXPECT_EQ(again.Solids(), 2U);
  EXPECT_NEAR(MeasureContent(*again.document).volume, 9000, 1e-6);

  result = RunPelorin({"convert", folder / "again.stp", folder / "again.wvr"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

// A chain of products, each placing the next once, down to a cube of 10; with `turned`, each
// places it twice, turned about z and about x by one radian, so that the turns multiply.
std::string ProductChain(int levels, bool turned) {
  StepBuilder file;
  BuiltProduct child = file.Part("cube");
  const double c = std::cos(1);
  const double s = std::sin(1);
  for (int level = levels; level > 0; --level) {
    const BuiltProduct parent = file.Product(Concat("level", level));
    if (turned) {
      file.Place(parent, child, {.in_parent = file.Frame({}, {{0, 0, 1}}, {{c, s, 0}})});
      file.Place(parent, child, {.in_parent = file.Frame({}, {{0, -s, c}}, {{1, 0, 0}})});
    } else {
      file.Place(parent, child);
    }
    child = parent;
  }
  return file.Text();
}

// What a graphic file is written with opens again. The deepest structure that the import keeps
// places each level in two nodes of the mesh; a structure whose turns multiply cannot be measured
// as a mesh, so its graphic file is refused, with its name, and the target is left as it was.
TEST(ConvertCommand, AGraphicFileOpensAgainOrIsNotWritten) {
  const Scratch folder;
  const std::string deep = folder.Write("deep.stp", ProductChain(kMaxAssemblyDepth, false));
  ProgramResult result = RunPelorin({"convert", deep, folder / "deep.wvr"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  result = RunPelorin({"open", folder / "deep.wvr", "--json", "--validate"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto totals = nlohmann::json::parse(result.out).at("totals");
  EXPECT_EQ(totals.at("triangles"), 12);
  EXPECT_NEAR(totals.at("area").get<double>(), 600, 1e-6);
  result = RunPelorin({"convert", folder / "deep.wvr", folder / "deep_again.stp"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(RunPelorin({"open", folder / "deep_again.stp", "--validate"}).exit_code, 0);

  const std::string turned = folder.Write("turned.stp", ProductChain(24, true));
  result = RunPelorin({"open", turned});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string target = folder.Write("turned.wvr", "mine");
  result = RunPelorin({"convert", turned, target});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err,
              HasSubstr(Concat("Cannot save ", target,
                               ": its mesh places its nodes in too many different turns")));
  EXPECT_EQ(ReadWholeFile(target), "mine");
}

// The graphic file of a part and of an assembly shows the area of the exact solids. Its centroid is
// that of the area, which for the bracket lies off the volume's in z.
TEST(ConvertCommand, CorpusFilesBecomeGraphicFilesOfTheirWholeArea) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const auto expected = nlohmann::json::parse(ReadWholeFile(Corpus("expected.json")));
  for (const auto& [name, axes] : {std::pair<std::string, int>{"nut_ap203.stp", 3},
                                   std::pair<std::string, int>{"bracket_assembly_ap214.stp", 2}}) {
    SCOPED_TRACE(name);
    const std::string target = folder / (name + ".wvr");
    ProgramResult result = RunPelorin({"convert", Corpus(name), target});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    result = RunPelorin({"open", target, "--json", "--validate"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto totals = nlohmann::json::parse(result.out).at("totals");
    EXPECT_GT(totals.at("triangles").get<int>(), 0);
    const double area = expected[name].at("area");
    EXPECT_NEAR(totals.at("area").get<double>(), area, 0.02 * area);
    for (int axis = 0; axis < axes; ++axis) {
      EXPECT_NEAR(totals.at("centroid")[axis].get<double>(),
                  expected[name].at("centroid")[axis].get<double>(), 0.1);
    }
  }
}

// A graphic file holds meshes at their places: the product tree and the annotations stay behind,
// on every road to it, and the user is told so for the file written.
TEST(ConvertCommand, AGraphicFileNamesWhatItDoesNotCarry) {
  const Scratch folder;
  const std::string input = folder.Write("in.stp", AssemblyText());
  ASSERT_EQ(RunPelorin({"convert", input, folder / "top.VRNProduct"}).exit_code, 0);
  // top, cube and block.
  for (const std::string from : {"in.stp", "top.VRNProduct"}) {
    SCOPED_TRACE(from);
    const std::string target = folder / (from + ".wvr");
    const ProgramResult result =
        RunPelorin({"convert", folder / from, target, "--report", folder / "report.txt"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.err,
                HasSubstr(target + " holds meshes only: the product tree (3 products)"));
    EXPECT_THAT(ReadWholeFile(folder / "report.txt"), HasSubstr("Product: 3 not transferred"));
  }

  REQUIRE_TEST_DATA();
  const auto expected = nlohmann::json::parse(ReadWholeFile(Corpus("expected.json")));
  const auto& stated = expected.at("pmi_block_ap242.stp");
  const std::string target = folder / "pmi.wvr";
  const ProgramResult result =
      RunPelorin({"convert", Corpus("pmi_block_ap242.stp"), target, "--report", folder / "r.txt"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string annotations = Concat(stated.at("annotations").get<int>());
  const std::string views = Concat(stated.at("saved_views").get<int>());
  EXPECT_THAT(result.err, HasSubstr(Concat(target, " holds meshes only: the annotations (",
                                           annotations, ") are not carried.")));
  EXPECT_THAT(result.err, HasSubstr(Concat(target, " holds meshes only: the saved views (", views,
                                           ") are not carried.")));
  EXPECT_THAT(result.err, Not(HasSubstr("product tree")));
  // What the import read is counted there; the graphic file's own account takes none of it.
  const std::string report = ReadWholeFile(folder / "r.txt");
  const std::string written = report.substr(report.find(": mesh export of"));
  EXPECT_THAT(written, HasSubstr(Concat("Annotation: ", annotations, " not transferred")));
  EXPECT_THAT(written, HasSubstr(Concat("View: ", views, " not transferred")));
  EXPECT_THAT(written, Not(ContainsRegex("[0-9] transferred")));
}

}  // namespace
}  // namespace pelorin
