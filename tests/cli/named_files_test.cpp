// A written file names no file that is not there: a reader that follows a name finds the file
// that holds what the name stands for.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/step_builder.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using namespace ::testing;

// The file names that the file's documents give, in file order.
std::vector<std::string> DocumentNames(const std::string& path) {
  const std::string text = ReadWholeFile(path);
  static const std::regex kDocument(R"(=DOCUMENT\('[^']*','([^']*)')");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kDocument);
       it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[1]);
  }
  return names;
}

// An assembly "top" of the exact cube "block" and the mesh "sheet", a triangle that has no exact
// shape.
std::string BlockAndSheet() {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  file.Place(top, file.Part("block"), {.name = "block.1"});
  const BuiltProduct sheet = file.Product("sheet");
  const std::string points =
      file.Add("COORDINATES_LIST('',3,((0.,0.,0.),(10.,0.,0.),(0.,10.,0.)))");
  const std::string face =
      file.Add(Concat("TRIANGULATED_FACE('',", points, ",3,((0.,0.,1.)),$,(),((1,2,3)))"));
  file.AddItem(sheet, file.Add(Concat("TESSELLATED_SHELL('',(", face, "),$)")));
  file.Edit(sheet.representation, "SHAPE_", "TESSELLATED_SHAPE_");
  file.Place(top, sheet, {.name = "sheet.1", .in_parent = file.Frame({20, 0, 0})});
  return file.Text();
}

// The first edition of AP203 names the document that each part came from. A part read from a STEP
// file, and a mesh that the schema cannot hold, have documents that were never written: the file
// names neither. Native documents beside the file are named, and only those.
TEST(NamedFiles, TheFirstEditionOfAp203NamesOnlyTheDocumentsThatAreThere) {
  const Scratch folder;
  const std::string input = folder.Write("in/top.stp", BlockAndSheet());
  for (const char* sub : {"out", "native", "elsewhere"}) VRNCreateDirectory(folder / sub);
  for (const char* schema : {"ap203", "ap203-extended"}) {
    SCOPED_TRACE(schema);
    const std::string target = folder / Concat("out/", schema, ".stp");
    const ProgramResult converted = RunPelorin({"convert", input, target, "--schema", schema});
    EXPECT_EQ(converted.exit_code, 3) << converted.err;
    EXPECT_THAT(converted.err, HasSubstr("sheet is written without geometry"));
    EXPECT_THAT(DocumentNames(target), IsEmpty());
    const ProgramResult opened = RunPelorin({"open", target});
    EXPECT_EQ(opened.exit_code, 0) << opened.err;
    EXPECT_THAT(opened.err, Not(HasSubstr("not found")));
  }

  const std::string native = folder / "native/top.VRNProduct";
  ASSERT_EQ(RunPelorin({"convert", input, native}).exit_code, 0);
  for (const char* place : {"native/beside.stp", "elsewhere/away.stp"}) {
    SCOPED_TRACE(place);
    const std::string target = folder / place;
    EXPECT_EQ(RunPelorin({"convert", native, target, "--schema", "ap203"}).exit_code, 3);
    const std::vector<std::string> names = DocumentNames(target);
    if (Concat(place).starts_with("native/")) {
      // The block's native part; the sheet's mesh is saved beside it too.
      EXPECT_THAT(names, Contains(EndsWith(".VRNPart")));
    } else {
      EXPECT_THAT(names, IsEmpty());
    }
    for (const std::string& name : names) {
      EXPECT_TRUE(IsAReadableFile(VRNMakePath(VRNSplitPath(target).directory, name))) << name;
    }
  }
}

// Mode 4 writes each part's native document beside the file, and in the first edition of AP203
// names it: the exact cube as a native part, the mesh as a graphic file. Both are published with
// the file, and it reopens with both shapes.
TEST(NamedFiles, TheFirstEditionOfAp203NamesTheNativePartsWrittenBesideIt) {
  const Scratch folder;
  const std::string input = folder.Write("in/top.stp", BlockAndSheet());
  for (const char* schema : {"ap203", "ap203-extended"}) {
    SCOPED_TRACE(schema);
    VRNCreateDirectory(folder / schema);
    const std::string target = folder / Concat(schema, "/top.stp");
    const ProgramResult converted =
        RunPelorin({"convert", input, target, "--schema", schema, "--assembly-mode", "4"});
    EXPECT_EQ(converted.exit_code, 0) << converted.err;
    const std::vector<std::string> names = DocumentNames(target);
    EXPECT_THAT(names, UnorderedElementsAre(EndsWith(".VRNPart"), EndsWith(".wvr")));
    for (const std::string& name : names) {
      EXPECT_TRUE(IsAReadableFile(VRNMakePath(VRNSplitPath(target).directory, name))) << name;
    }
    const ProgramResult opened = RunPelorin({"open", target, "--json"});
    ASSERT_EQ(opened.exit_code, 0) << opened.err;
    const nlohmann::json totals = nlohmann::json::parse(opened.out)["totals"];
    EXPECT_EQ(totals["solids"], 1);
    EXPECT_EQ(totals["triangles"], 1);
  }
}

}  // namespace
}  // namespace pelorin
