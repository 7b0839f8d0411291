// The import of an assembly's structure alone, whose parts are native documents beside the file.
#include <gmock/gmock.h>

#include "host/base/files.h"
#include "host/document/totals.h"
#include "host/step/commands.h"
#include "support/imported.h"
#include "support/journal_texts.h"
#include "support/settings.h"
#include "support/test_files.h"
#include "translator/import/commands/structure_only_task.h"

namespace pelorin {
namespace {

using namespace ::testing;
using Status = VRNStpToAsmMonitor::Status;

struct ReadStructure {
  // Without a folder the task is made by its default constructor. Passing a folder, even an empty
  // text, takes the other constructor, so the optional keeps the two cases apart.
  explicit ReadStructure(const std::string& path, std::optional<std::string> folder = {}) {
    task = folder ? New<VRNStpToAsmMonitor>(*folder) : New<VRNStpToAsmMonitor>();
    task->Initialize(path);
    result = task->PerformDXTask();
  }
  // A run that built no document gives an empty text, so a comparison of trees fails with a
  // readable message instead of dereferencing null.
  std::string Tree() const {
    const VRNDocument_var document = task->GetCreatedDocument();
    return document ? TreeOf(document->RootProduct()) : "";
  }

  // Members are initialized before the constructor's body runs, so the journal exists by the time
  // the task is performed there and receives its messages.
  Journal journal;
  Var<VRNStpToAsmMonitor> task;
  HRESULT result = E_FAIL;
};

// rig: the sub-assembly "pair" of two cubes of 10 mm, once at the origin and once 100 mm along y,
// turned a quarter about z; each pair has a cube at its origin and a block of 20 mm at x = 50.
StepBuilder Rig() {
  StepBuilder file;
  const BuiltProduct rig = file.Product("rig");
  const BuiltProduct pair = file.Product("pair");
  file.Place(pair, file.Part("cube"), {.name = "c"});
  file.Place(pair, file.Part("block", 20), {.name = "b", .in_parent = file.Frame({50, 0, 0})});
  file.Place(rig, pair, {.name = "p1"});
  file.Place(
      rig, pair,
      {.name = "p2",
       .in_parent = file.Frame({0, 100, 0}, VRNMathVector{0, 0, 1}, VRNMathVector{0, 1, 0})});
  return file;
}

TEST(StructureOnly, BuildsTheTreeOfANativeExportFromItsParts) {
  TestSettings settings;
  const Scratch folder;
  const VRNDocument_var rig = OpenFile(folder.Write("rig.stp", Rig().Text()));
  ASSERT_TRUE(rig);
  // The file was opened above with the settings as they were; this mode matters to the save below,
  // which writes the parts as native documents beside the STEP file.
  settings.step.writing.assembly_mode = AssemblyMode::kNativeDocuments;
  VRNCreateDirectory(folder / "out");
  ASSERT_EQ(SaveDocument(*rig, folder / "out/rig.stp"), S_OK);
  // This guards the rest of the test: without the native parts, reading the structure would find
  // nothing to put in the tree's leaves.
  ASSERT_THAT(folder.Files(), Contains("out/cube.VRNPart"));

  settings.validation.level = ValidationSettings::kOn;
  const ReadStructure read(folder / "out/rig.stp", "");
  ASSERT_EQ(read.result, S_OK);
  ASSERT_EQ(read.task->GetStatus(), Status::kBuilt);
  EXPECT_EQ(read.Tree(), "rig(pair(cube,block),pair(cube,block))");
  VRNDocument& built = *read.task->GetCreatedDocument();
  EXPECT_EQ(built.StorageName(), folder / "out/rig.VRNProduct");
  EXPECT_EQ(read.task->GetExtentionFile(), kProductType);
  // Two occurrences of the pair with two parts each make four solids.
  EXPECT_EQ(CountContent(built).solids, 4U);
  // A pair's centre of mass is at (x, y, y); the turned one puts it at (-y, 100 + x, y).
  const MassProperties mass = MeasureContent(built);
  // A pair holds 1000 + 8000 = 9000 mm3, and there are two pairs.
  EXPECT_NEAR(mass.volume, 18000, 1e-6);
  // The centres are weighted by volume. Along x the cube's is at 5 and the block's at 50 + 10 =
  // 60, so x is about 53.89; along y and z they are at 5 and 10, so y is about 9.44. Averaging the
  // two pairs, which weigh the same, puts the whole at about (22.22, 81.67, 9.44).
  const double x = (1000 * 5 + 8000 * 60) / 9000.0, y = (1000 * 5 + 8000 * 10) / 9000.0;
  EXPECT_LT(Distance(mass.centroid, {(x - y) / 2, (y + 100 + x) / 2, y}), 1e-6);

  VRNProduct& root = built.RootProduct();
  // Both occurrences lead to one product, so the pair is built once and placed twice. What differs
  // lies in the occurrence, such as the name checked below.
  EXPECT_EQ(root.GetChildren()[0]->GetReferenceProduct(),
            root.GetChildren()[1]->GetReferenceProduct());
  EXPECT_EQ(root.GetChildren()[1]->GetOccurrence().name, "p2");
}

TEST(StructureOnly, AMissingPartLeavesAnEmptyProductOfItsNumber) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  file.Place(top, file.Associated("bolt", "bolt.VRNPart"));
  // Neither this file nor bolt.VRNPart is in the folder at the first reading, which accounts for
  // the two messages about missing files.
  file.Place(top, file.Associated("mesh", "mesh.wvr"));
  const Scratch folder;
  const ReadStructure read(folder.Write("top.stp", file.Text()));
  ASSERT_EQ(read.task->GetStatus(), Status::kBuilt);
  EXPECT_EQ(read.Tree(), "top(bolt,mesh)");
  EXPECT_FALSE(read.task->GetCreatedDocument()->RootProduct().GetChildren()[0]->GetShapeDocument());
  EXPECT_THAT(MessageTexts(read.journal, "VRNStepMsg.Imp.MissingFile"), SizeIs(2));
  EXPECT_EQ(read.task->GetCreatedDocument()->StorageName(), "");

  // A graphic file beside it is the representation of a product of the child's number.
  VRNDocumentServices::SaveAs(*VRNDocumentServices::New(kGraphicType), folder / "mesh.wvr");
  // The same STEP file is read again with the graphic file now beside it. The tree stays as it
  // was, but the second child gains a shape document and one message remains, for the bolt.
  const ReadStructure again(folder / "top.stp");
  ASSERT_EQ(again.Tree(), "top(bolt,mesh)");
  const VRNDocument* mesh =
      again.task->GetCreatedDocument()->RootProduct().GetChildren()[1]->GetShapeDocument();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->GetType(), kGraphicType);
  EXPECT_THAT(MessageTexts(again.journal, "VRNStepMsg.Imp.MissingFile"), SizeIs(1));
}

TEST(StructureOnly, StatusesTellWhatBecameOfAFileThatWasRead) {
  const Scratch folder;
  StepBuilder part;
  part.Part("cube");
  // A file that holds one part and no assembly is read with success, yet no document is built. A
  // caller must look at the status as well as the result before using the document.
  const ReadStructure single(folder.Write("part.stp", part.Text()));
  EXPECT_EQ(single.result, S_OK);
  EXPECT_EQ(single.task->GetStatus(), Status::kSinglePart);
  EXPECT_EQ(single.task->GetExtentionFile(), kPartType);
  EXPECT_FALSE(single.task->GetCreatedDocument());

  StepBuilder cycle;
  const BuiltProduct a = cycle.Product("a"), b = cycle.Product("b");
  // With a in b and b in a, neither product is free of a father, so there is no root from which a
  // tree could be built.
  cycle.Place(a, b);
  cycle.Place(b, a);
  const ReadStructure cyclic(folder.Write("cycle.stp", cycle.Text()));
  EXPECT_EQ(cyclic.task->GetStatus(), Status::kDamagedStructure);
  EXPECT_FALSE(cyclic.task->GetCreatedDocument());

  // Nothing was written under this name. Here the result itself fails, unlike that of the single
  // part above.
  const ReadStructure missing(folder / "nothing.stp");
  EXPECT_EQ(missing.result, E_FAIL);
  EXPECT_EQ(missing.task->GetStatus(), Status::kNotRead);
}

}  // namespace
}  // namespace pelorin
