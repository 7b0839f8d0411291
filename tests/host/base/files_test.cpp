#include "host/base/files.h"

#include <gmock/gmock.h>

#include <filesystem>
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
// referred to it, and then only the file that was there when the run noted the path; any other
// must still be new when it is published.
TEST(FileKeeping, LetsARunPublishOverOnlyTheFilesThatItMayReplaceAsTheyWere) {
  const Scratch folder;
  for (const char* name : {"report.txt", "top.stp", "kept.stp", "part.stp"}) {
    folder.Write(name, name);
  }
  const FileKeeping::Run run;
  FileKeeping& keeping = FileKeeping::OfRun();
  keeping.NoteReserved(folder / "report.txt");
  keeping.NoteTarget(folder / "top.stp", {folder / "kept.stp"});
  keeping.NoteNamed(folder / "top.VRNPart");
  const std::optional<FileVersion> top = VersionOf(folder / "top.stp");
  // Made again by another process after it was noted: it is another file, which the run did not
  // choose to replace. The old one is kept aside, so that the new one cannot take its inode.
  std::filesystem::rename(folder / "top.stp", folder / "top.old");
  for (const char* name : {"top.VRNPart", "top.stp"}) std::ofstream(folder / name) << "made";
  ASSERT_NE(VersionOf(folder / "top.stp")->file, top->file);
  const std::pair<const char*, std::optional<FileVersion>> cases[] = {
      {"top.stp", top},
      {"report.txt", VersionOf(folder / "report.txt")},
      {"kept.stp", VersionOf(folder / "kept.stp")},
      {"top.VRNPart", std::nullopt},  // absent when noted
      {"part.stp", std::nullopt},
      {"input.stp", std::nullopt},
  };
  for (const auto& [name, only] : cases) {
    const Replacing replacing = keeping.MayPublishOver(folder / name);
    EXPECT_FALSE(replacing.anything) << name;
    EXPECT_EQ(replacing.only, only) << name;
  }
  keeping.NoteTarget(folder / "top.VRNPart", {}, false);  // renamed for its type
  EXPECT_EQ(keeping.MayPublishOver(folder / "top.VRNPart").only, std::nullopt);
}

// Two runs write into one folder; the second chooses its names after the first, but publishes
// before it: a part file of the same name, or a new file in the target's place. The first takes
// its whole set back, the files that it had swapped in included, and leaves the second's files as
// they are.
TEST(FileKeeping, AFileThatAnotherRunPublishedAfterTheNamesWereChosenTakesTheSetBack) {
  for (const char* taken : {"part.stp", "top.stp"}) {
    SCOPED_TRACE(taken);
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
      // By another process, which publishes a new file.
      const std::string made = folder / ".made";
      std::ofstream(made) << "another run's file";
      std::filesystem::rename(made, folder / taken);
      try {
        transaction.Commit();
        ADD_FAILURE() << "published over another run's file";
      } catch (const VRNError& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr(Concat(folder / taken, ": File exists.")));
      }
    }
    std::vector<std::string> files = {"kept.stp", "top.stp"};
    if (part == taken) files.insert(files.begin() + 1, "part.stp");
    EXPECT_EQ(folder.Files(), files);
    EXPECT_EQ(ReadWholeFile(folder / taken), "another run's file");
    if (part == taken) {
      EXPECT_EQ(ReadWholeFile(folder / "top.stp"), "the old target");
    }
    EXPECT_EQ(ReadWholeFile(folder / "kept.stp"), "a part that the old target refers to");
  }
}

}  // namespace
}  // namespace pelorin
