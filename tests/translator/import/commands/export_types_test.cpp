// The export types, through which the host converts STEP files to and from its own documents.
#include <gmock/gmock.h>

#include <filesystem>

#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/exchange/command_interfaces.h"
#include "host/step/commands.h"
#include "host/step/tools.h"
#include "support/imported.h"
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

// The host's own converter to its graphic format, which this host lacks.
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

TEST_F(ExportTypes, TheGraphicFormatIsTheHostConvertersOrAClearFailure) {
  const std::string input = folder.Write("in.stp", AssemblyText());
  const VRNDocument_var document = OpenFile(input);
  ASSERT_TRUE(document);
  EXPECT_EQ(ConvertFile(input, folder / "a.wvr"), E_FAIL);
  EXPECT_EQ(SaveDocument(*document, folder / "b.wvr"), E_FAIL);
  EXPECT_THAT(journal.Texts("VRNStepMsg.AbsentComponent"),
              ElementsAre(HasSubstr("prt_wvr"), HasSubstr("prt_wvr")));

  graphic_calls.clear();
  const Registered<FakeGraphicConverter> converter({.extends = {"prt_wvr"}});
  EXPECT_EQ(ConvertFile(input, folder / "a.wvr"), S_OK);
  EXPECT_EQ(SaveDocument(*document, folder / "b.wvr"), S_OK);
  EXPECT_EQ(ExportType("stp_wvr")->ExportData(input, folder / "c.wvr"), S_OK);
  EXPECT_THAT(graphic_calls,
              ElementsAre("in.stp to a.wvr", "VRNProduct to b.wvr", "in.stp to c.wvr"));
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
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err, HasSubstr("prt_wvr"));
}

}  // namespace
}  // namespace pelorin
