#include "host/base/files.h"

#include <gmock/gmock.h>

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

}  // namespace
}  // namespace pelorin
