// Files that a STEP file names and that are not beside it, found in the host's search folders.
#include <gmock/gmock.h>

#include "host/base/files.h"
#include "host/document/document.h"
#include "host/step/commands.h"
#include "support/imported.h"
#include "support/programs.h"
#include "support/test_files.h"
#include "translator/import/commands/structure_only_task.h"

namespace pelorin {
namespace {

using namespace ::testing;

std::string PartText() {
  StepBuilder file;
  file.Part("cube");
  return file.Text();
}

class SearchFolders : public Test {
 protected:
  ~SearchFolders() override { DocumentSearchFolders() = before_; }

  // The first folder does not hold the part, so that each folder is tried.
  void SearchTheLibrary() const {
    DocumentSearchFolders() = Concat(folder / "empty", ';', folder / "library");
  }

  // The part's file, in the form that the name says, or compressed under the name and "Z".
  void WritePart(const std::string& name) const {
    const std::string path = folder / ("library/" + name);
    const std::string plain = folder.Write("library/plain.stp", PartText());
    if (name.ends_with("Z")) {
      folder.Write("library/" + name, RunProgram({"gzip", "-c", plain}).out);
    } else if (name.ends_with(".VRNPart")) {
      VRNDocumentServices::SaveAs(*OpenFile(plain), path);
    } else {
      folder.Write("library/" + name, PartText());
    }
    std::remove(plain.c_str());
  }

  Scratch folder;

 private:
  VRNUnicodeString before_ = DocumentSearchFolders();
};

struct Reference {
  std::string named;   // in the STEP file
  std::string stored;  // in the search folder
};

TEST_F(SearchFolders, APartThatIsNotBesideItsAssemblyIsSoughtByItsBareName) {
  VRNCreateDirectory(folder / "empty");
  for (const auto& [named, stored] :
       {Reference{"p.stp", "p.stp"}, Reference{"p.stp", "p.stpZ"},
        Reference{"p.VRNPart", "p.VRNPart"}, Reference{"C:\\sender\\parts\\p.stp", "p.stp"}}) {
    SCOPED_TRACE(named + " as " + stored);
    StepBuilder file;
    const BuiltProduct kit = file.Product("kit");
    file.Place(kit, file.Part("cube"));
    file.Place(kit, file.External("p", named), {.in_parent = file.Frame({100, 0, 0})});
    const std::string kit_path = folder.Write("assembly/kit.stp", file.Text());
    WritePart(stored);

    DocumentSearchFolders() = folder / "empty";
    const Imported alone(kit_path);
    EXPECT_EQ(alone.Solids(), 1U);
    EXPECT_THAT(alone.Said(), Contains("MissingFile"));

    SearchTheLibrary();
    const Imported found(kit_path);
    EXPECT_EQ(found.Solids(), 2U);
    EXPECT_THAT(found.Said(), IsEmpty());
    std::remove((folder / ("library/" + stored)).c_str());
  }
}

TEST_F(SearchFolders, TheStructureAloneFindsItsNativePartsThereToo) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  file.Place(top, file.Associated("bolt", "bolt.VRNPart"));
  const std::string top_path = folder.Write("assembly/top.stp", file.Text());
  WritePart("bolt.VRNPart");
  SearchTheLibrary();

  const auto task = New<VRNStpToAsmMonitor>();
  task->Initialize(top_path);
  ASSERT_EQ(task->PerformDXTask(), S_OK);
  ASSERT_EQ(task->GetStatus(), VRNStpToAsmMonitor::Status::kBuilt);
  EXPECT_EQ(CountContent(*task->GetCreatedDocument()).solids, 1U);
}

}  // namespace
}  // namespace pelorin
