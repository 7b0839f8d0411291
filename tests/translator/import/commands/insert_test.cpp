// Inserting STEP files as components of a product, and the multi-system selection's road.
#include <gmock/gmock.h>

#include <filesystem>

#include "host/base/files.h"
#include "host/base/registry.h"
#include "host/exchange/command_interfaces.h"
#include "host/step/commands.h"
#include "support/imported.h"
#include "support/journal_texts.h"
#include "support/programs.h"
#include "support/settings.h"
#include "support/step_builder.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using namespace ::testing;

// The part's id becomes the part number that the trees below show: PartText("nut", 10) inserted
// under "top" appears as the leaf "nut".
std::string PartText(const std::string& id, double side) {
  StepBuilder file;
  file.Part(id, side);
  return file.Text();
}

// Read by itself this gives the tree top(cube). The tests use it both as the target of an
// insertion and as a file to insert, so a target and an inserted assembly can share the part
// number "top".
std::string AssemblyText() {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  file.Place(top, file.Part("cube"), {.name = "cube.1"});
  return file.Text();
}

TEST(Insert, TwoFilesBecomeTwoComponents) {
  const Scratch folder;
  const std::string nut = folder.Write("nut.stp", PartText("nut", 10));
  const std::string sub = folder.Write("sub.stp", AssemblyText());
  // The path after the command is the target that is opened, and the paths after that are inserted
  // under its root in the order given. The child indices checked below depend on this order.
  const ProgramResult result = RunPelorin({"insert", folder.Write("top.stp", AssemblyText()), nut,
                                           sub, "--output", folder / "both.VRNProduct"});
  ASSERT_EQ(result.exit_code, 0) << result.err;

  TestSettings settings;
  settings.validation.level = ValidationSettings::kOn;
  const Imported imported(folder / "both.VRNProduct");
  // The inserted assembly keeps its own root as a level of the tree, although its part number
  // equals the target's. The target's cube stays child 0, so the nut is child 1 and the second
  // "top" is child 2.
  EXPECT_EQ(imported.Tree(), "top(cube,nut,top(cube))");
  EXPECT_EQ(imported.Instance({1}).GetOccurrence().name, "nut.1");
  EXPECT_EQ(imported.Instance({2}).GetOccurrence().name, "top.1");
  // One cube of the target, the nut, and one cube within the inserted assembly make three.
  EXPECT_EQ(imported.Solids(), 3U);
}

// A file is one document however its path is written, by a link too: named again, it appends
// nothing, whatever the target's type.
TEST(Insert, AFileNamedAgainIsInsertedOnce) {
  const Scratch folder;
  const std::string nut = folder.Write("nut.stp", PartText("nut", 10));
  // The directory has to exist for sub/../nut.stp to open, because the file system steps into sub
  // before it steps out again.
  VRNCreateDirectory(folder / "sub");
  const std::string link = folder / "link.stp";
  std::filesystem::create_symlink(nut, link);
  const std::string hard_link = folder / "hard.stp";
  // Resolving the symbolic link leads back to nut.stp, but a hard link is a second name of equal
  // standing with no path to resolve. Comparing resolved paths would therefore let this one
  // through; the identity of the file itself has to be compared.
  std::filesystem::create_hard_link(nut, hard_link);
  const std::string top = folder.Write("top.stp", AssemblyText());
  for (const char* target : {"once.VRNProduct", "once.stp", "once.stpx"}) {
    SCOPED_TRACE(target);
    const ProgramResult result =
        RunPelorin({"insert", top, nut, folder / "./nut.stp", folder / "sub/../nut.stp", link,
                    hard_link, "--output", folder / target});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("Several products")));
    // The part was named five times in the command, yet it appears once beside the target's own
    // cube.
    EXPECT_EQ(Imported(folder / target).Tree(), "top(cube,nut)");
  }
}

// An assembly written with a file for each part: the file of a part that it holds is that part's
// document, already under the father, and appends nothing, by whatever name, on every target; the
// file of a part that only a sub-assembly holds is inserted as that same part, not as another
// product of its part number.
TEST(Insert, AFileThatTheAssemblyHoldsIsItsPart) {
  const Scratch folder;
  StepBuilder file;
  const BuiltProduct stand = file.Product("stand");
  const BuiltProduct frame = file.Product("frame");
  file.Place(stand, file.Part("plate", 10), {.name = "plate.1"});
  file.Place(frame, file.Part("post", 4), {.name = "post.1"});
  file.Place(stand, frame, {.name = "frame.1", .in_parent = file.Frame({100, 0, 0})});
  const std::string assembly = folder / "asm.stp";
  ASSERT_EQ(
      RunPelorin({"convert", folder.Write("in.stp", file.Text()), assembly, "--assembly-mode", "2"})
          .exit_code,
      0);
  const std::string plate = folder / "plate.stp";
  const std::string hard_link = folder / "plate_again.stp";
  // The link is made after the conversion, which is what writes plate.stp.
  std::filesystem::create_hard_link(plate, hard_link);

  for (const char* type : {"VRNProduct", "stp", "stpZ", "stpx"}) {
    SCOPED_TRACE(type);
    // The results go to a folder of their own, so that writing them cannot replace the assembly,
    // plate.stp and post.stp that the next type starts from.
    const Scratch out;
    const std::string held = out / Concat("held.", type);
    ProgramResult result = RunPelorin({"insert", assembly, plate, "--output", held});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("plate.stp is already a component of stand"));
    // This writes to the same path as the command before it, so the tree checked below is the one
    // left by the hard link. The first insertion is checked by its exit code and message.
    result = RunPelorin({"insert", assembly, hard_link, "--output", held});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("plate_again.stp is already a component of stand"));
    const Imported unchanged(held);
    EXPECT_EQ(unchanged.Tree(), "stand(plate,frame(post))");
    EXPECT_EQ(unchanged.Solids(), 2U);

    const std::string deeper = out / Concat("deeper.", type);
    // The father here is stand, and post is held by frame, one level down. It is therefore no
    // component of stand yet and is appended as its third child.
    result = RunPelorin({"insert", assembly, folder / "post.stp", "--output", deeper});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("part number")));
    const Imported shared(deeper);
    EXPECT_EQ(shared.Tree(), "stand(plate,frame(post),post)");
    // Solids are counted for each occurrence: the plate, the post within the frame, and the same
    // post again directly under stand.
    EXPECT_EQ(shared.Solids(), 3U);
  }

  // In AP242 XML the part's own file passes on to its geometry file: both are the part's.
  const Scratch xml;
  const std::string xml_assembly = xml / "asm.stpx";
  ASSERT_EQ(
      RunPelorin({"convert", folder / "in.stp", xml_assembly, "--assembly-mode", "6"}).exit_code,
      0);
  for (const char* name : {"plate.stpx", "plate_Rep.stp"}) {
    SCOPED_TRACE(name);
    const std::string held = xml / "held.VRNProduct";
    const ProgramResult result = RunPelorin({"insert", xml_assembly, xml / name, "--output", held});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr(Concat(name, " is already a component of stand")));
    EXPECT_EQ(Imported(held).Tree(), "stand(plate,frame(post))");
  }
}

TEST(Insert, ABrokenFileIsNamedAndTheOthersArrive) {
  const Scratch folder;
  const VRNDocument_var top = OpenFile(folder.Write("top.stp", AssemblyText()));
  ASSERT_TRUE(top);
  const std::string good = folder.Write("good.stp", PartText("good", 10));
  // The first 300 characters break off before the file's end, so its name and extension are those
  // of a STEP file but its content cannot be read.
  const std::string broken = folder.Write("broken.stp", PartText("broken", 10).substr(0, 300));
  // The journal begins after the target has been opened, so that it holds what the insertion says
  // and nothing from the opening.
  const Journal journal;
  // The result counts the files that arrived, here one of three. The good file stands last, which
  // shows that neither failure before it ends the insertion.
  EXPECT_EQ(InsertFiles(*top, {broken, folder / "drawing.igs", good}), 1U);
  EXPECT_EQ(TreeOf(top->RootProduct()), "top(cube,good)");
  // The drawing is refused as a kind of file that cannot be inserted. The broken file is of the
  // right kind and must not be listed under this key; its failure shows as the error checked
  // below.
  EXPECT_THAT(MessageTexts(journal, "VRNStepMsg.NotInsertable"),
              ElementsAre(HasSubstr("drawing.igs")));
  ASSERT_THAT(journal.messages, Not(IsEmpty()));
  EXPECT_EQ(journal.Worst(), Severity::kError);
  EXPECT_THAT(journal.boxes, ElementsAre("good.stp"));
}

// The multi-system selection, which this host lacks.
std::vector<std::string> selection_calls;

// It opens no files. It makes an empty part for each path that it was given, so the insertion can
// be tested with paths such as /d/a.stp that need not exist.
class FakeMultiSystemSelection
    : public Implements<FakeMultiSystemSelection, VRNIProductFileSelection,
                        VRNIHexaformFileSelection> {
 public:
  HRESULT CreateProducts(VRNProduct* father, std::vector<VRNIProduct_var>& created) override {
    selection_calls.push_back("CreateProducts");
    for (const VRNUnicodeString& file : kept_) {
      const VRNDocument_var part = VRNDocumentServices::New(kPartType);
      // The bare name without its folder and extension becomes the part number: /d/b.STEP gives
      // "b" in the tree.
      part->RootProduct().Properties().part_number = VRNSplitPath(file).name;
      // The link puts the part under the father's document, and the entry in created reports it to
      // the caller. Both are needed for the tree and the list of new products to agree.
      father->GetDocument()->AddProductLink(part);
      created.emplace_back(&part->RootProduct());
    }
    return S_OK;
  }
  size_t GetSelectionCount() override { return kept_.size(); }
  const VRNListValVRNUnicodeString& GetRecognizedPathExtensions() override { return kept_; }
  HRESULT GetCurrentFiles(VRNListValVRNUnicodeString& files) override {
    files = kept_;
    return S_OK;
  }
  HRESULT KeepRecognizedFiles(VRNListValVRNUnicodeString&) override { return E_FAIL; }
  HRESULT UnkeepAll() override {
    selection_calls.push_back("UnkeepAll");
    kept_.clear();
    return S_OK;
  }
  HRESULT KeepFiles(VRNListValVRNUnicodeString& files) override {
    // The size is logged before the exchange below, which empties the list.
    selection_calls.push_back(Concat("KeepFiles ", files.size()));
    // The files are taken over and the caller's list is left empty, so a caller that still needs
    // the paths must keep its own copy.
    kept_ = std::exchange(files, {});
    return S_OK;
  }

 private:
  VRNListValVRNUnicodeString kept_;
};

TEST(Insert, MultiSystemInsertionGoesToItsSelectionOrFails) {
  TestSettings settings;
  settings.step.reading.multi_system_insert = true;
  const Scratch folder;
  const VRNDocument_var top = OpenFile(folder.Write("top.stp", AssemblyText()));
  ASSERT_TRUE(top);
  {
    const auto selection = NewLateTyped<VRNIProductFileSelection>("STEPSHAPEFILESELECTION");
    VRNListValVRNUnicodeString files;
    EXPECT_EQ(selection->GetCurrentFiles(files), E_FAIL);
    // Nothing can be inserted, so no file is blamed for it.
    const Journal journal;
    EXPECT_EQ(InsertFiles(*top, {"a.stp", "c.igs"}), 0U);
    EXPECT_THAT(journal.messages, ElementsAre(Field(&Message::key, "VRNStepMsg.AbsentComponent")));
  }
  // The command runs as a program of its own, which the setting made above in this process does
  // not reach. The option on the command line turns the same mode on there.
  const ProgramResult result =
      RunPelorin({"insert", folder / "top.stp", folder.Write("nut.stp", PartText("nut", 10)),
                  "--output", folder / "both.VRNProduct", "--multi-system-insert", "true"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err,
            "pelorin: error: This needs the component KXFNEWFILESELECT, which is not installed.\n");

  selection_calls.clear();
  // The fake is registered this late because everything above needs the component to be absent.
  const Registered<FakeMultiSystemSelection> fake({.extends = {"KXFNEWFILESELECT"}});
  const Journal journal;
  // The .igs file is left out before the selection sees the list, which is why KeepFiles is logged
  // with 2 and not 3.
  EXPECT_EQ(InsertFiles(*top, {"/d/a.stp", "/d/b.STEP", "/d/c.igs"}), 2U);
  EXPECT_THAT(selection_calls, ElementsAre("KeepFiles 2", "CreateProducts"));
  // The children are the cube, a and b and nothing else, so the failed attempt above has left no
  // trace in the document.
  EXPECT_EQ(TreeOf(top->RootProduct()), "top(cube,a,b)");
  EXPECT_THAT(MessageTexts(journal, "VRNStepMsg.NotInsertable"), ElementsAre(HasSubstr("c.igs")));
}

}  // namespace
}  // namespace pelorin
