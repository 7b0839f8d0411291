#include "host/base/files.h"

#include <gmock/gmock.h>

#include <fstream>

#include "host/base/file_keeping.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::ElementsAre;

TEST(Paths, AreCutAtEitherSeparatorAndOnlyAtTheFilesOwnDot) {
  const PathParts parts = VRNSplitPath("a.d/b\\bolt.v2.stp");
  EXPECT_EQ(parts.directory, "a.d/b\\");
  EXPECT_EQ(parts.name, "bolt.v2");
  EXPECT_EQ(parts.extension, "stp");
  EXPECT_EQ(WithExtension("x.stp/bolt", "stpZ"), "x.stp/bolt.stpZ");
  EXPECT_EQ(MakeRelativePath("/a/b", "/a/b/"), "./");
  EXPECT_EQ(MakeRelativePath("/a/b/", "/a/c"), "../c/");
}

TEST(DistinctFileNames, StayInTheFolderAndNeverCollide) {
  DistinctFileNames names;
  names.Reserve("top.stp");
  EXPECT_EQ(names.Take("Top", ".stp"), "Top_1.stp");
  EXPECT_EQ(names.Take("top_1", ".stp"), "top_1_1.stp");
  EXPECT_EQ(names.Take("../x", ".stp"), "___x.stp");
  EXPECT_EQ(names.Take("", ".stp"), "_.stp");
}

TEST(OutputFile, LeavesTheOldFileUnlessCommitted) {
  const Scratch folder;
  const std::string target = folder.Write("a", "old");
  OutputFile(target).Write("new");
  EXPECT_EQ(ReadWholeFile(target), "old");
  EXPECT_THAT(folder.Files(), ElementsAre("a"));
  EXPECT_THROW(OutputFile(folder / "missing/a"), VRNError);
}

TEST(OutputTransaction, PublishesAllFilesOrNone) {
  const Scratch folder;
  folder.Write("a", "old");
  for (const bool commit : {false, true}) {
    {
      OutputTransaction transaction;
      WriteWholeFile(folder / "a", "new");
      WriteWholeFile(folder / "b", "new");
      if (commit) transaction.Commit();
    }
    EXPECT_EQ(ReadWholeFile(folder / "a"), commit ? "new" : "old");
    EXPECT_EQ(folder.Files().size(), commit ? 2U : 1U);
  }
}

TEST(OutputTransaction, KeepsNewFilesAndTheirFoldersBackUntilItIsCommitted) {
  const Scratch folder;
  for (const bool commit : {false, true}) {
    {
      OutputTransaction transaction;
      ASSERT_EQ(VRNCreateDirectory(folder / "parts/inner"), S_OK);
      OutputFile part(folder / "parts/inner/a");
      part.Write("new");
      ASSERT_TRUE(part.CommitIfNew());
      // Another file of that name in this transaction comes after the first: it is not new.
      EXPECT_FALSE(OutputFile(folder / "parts/inner/a").CommitIfNew());
      EXPECT_EQ(ReadWholeFile(ContentPathOf(folder / "parts/inner/a")), "new");
      EXPECT_THAT(folder.Files(), ElementsAre(testing::StartsWith("parts/inner/.pelorin-")));
      if (commit) transaction.Commit();
    }
    EXPECT_EQ(IsAValidDirectory(folder / "parts"), commit);
  }
  EXPECT_THAT(folder.Files(), ElementsAre("parts/inner/a"));
}

TEST(OutputTransaction, PublishesNoneWhenANewFilesNameIsTakenMeanwhile) {
  const Scratch folder;
  folder.Write("old", "old");
  {
    OutputTransaction transaction;
    WriteWholeFile(folder / "old", "replaced");
    for (const char* name : {"a", "b"}) {
      OutputFile file(folder / name);
      file.Write("new");
      ASSERT_TRUE(file.CommitIfNew());
    }
    std::ofstream(folder / "b") << "another's";  // by another process
    EXPECT_THROW(transaction.Commit(), VRNError);
  }
  EXPECT_THAT(folder.Files(), ElementsAre("b", "old"));
  EXPECT_EQ(ReadWholeFile(folder / "b"), "another's");
  EXPECT_EQ(ReadWholeFile(folder / "old"), "old");
}

// Within a run, a file replaces another only where the user named it or the replaced target
// referred to it; any other must still be new when it is published.
TEST(FileKeeping, LetsARunPublishOverOnlyTheFilesThatItMayReplace) {
  const Scratch folder;
  const FileKeeping::Run run;
  FileKeeping& keeping = FileKeeping::OfRun();
  keeping.NoteReserved(folder / "report.txt");
  keeping.NoteTarget(folder / "top.stp", {folder / "kept.stp"});
  keeping.NoteNamed(folder / "top.VRNPart");
  const std::pair<const char*, bool> cases[] = {
      {"top.stp", true},     {"report.txt", true}, {"kept.stp", true},
      {"top.VRNPart", true}, {"part.stp", false},  {"input.stp", false},
  };
  for (const auto& [name, may] : cases)
    EXPECT_EQ(keeping.MayPublishOver(folder / name), may) << name;
  keeping.NoteTarget(folder / "top.VRNPart", {}, false);  // renamed for its type
  EXPECT_FALSE(keeping.MayPublishOver(folder / "top.VRNPart"));
}

// Two runs write into one folder; the second chooses its names after the first, but publishes
// before it. The first takes its whole set back and leaves the second's files as they are.
TEST(FileKeeping, APartFileNamedBeforeAnotherRunTookTheNameTakesTheSetBack) {
  const Scratch folder;
  folder.Write("top.stp", "the old target");
  folder.Write("kept.stp", "a part that the old target refers to");
  const FileKeeping::Run run;
  FileKeeping::OfRun().NoteTarget(folder / "top.stp", {folder / "kept.stp"});
  DistinctFileNames names(folder.Path());
  const VRNUnicodeString part = names.Take("part", ".stp");
  ASSERT_EQ(part, "part.stp");
  {
    OutputTransaction transaction;
    for (const VRNUnicodeString& name : {part, VRNUnicodeString("kept.stp")}) {
      WriteWholeFile(folder / name, "this run's part");
    }
    WriteWholeFile(folder / "top.stp", "this run's target");
    std::ofstream(folder / part) << "another run's part";  // by another process
    try {
      transaction.Commit();
      ADD_FAILURE() << "published over another run's part";
    } catch (const VRNError& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr(Concat(folder / part, ": File exists.")));
    }
  }
  EXPECT_THAT(folder.Files(), ElementsAre("kept.stp", "part.stp", "top.stp"));
  EXPECT_EQ(ReadWholeFile(folder / part), "another run's part");
  EXPECT_EQ(ReadWholeFile(folder / "top.stp"), "the old target");
  EXPECT_EQ(ReadWholeFile(folder / "kept.stp"), "a part that the old target refers to");
}

}  // namespace
}  // namespace pelorin
