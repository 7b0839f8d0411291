#include "host/base/files.h"

#include <gmock/gmock.h>

#include <fstream>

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

}  // namespace
}  // namespace pelorin
