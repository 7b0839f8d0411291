// STEP archives and compressed files, opened as a user opens them.
#include <gmock/gmock.h>

#include "host/base/files.h"
#include "host/document/totals.h"
#include "host/step/commands.h"
#include "support/imported.h"
#include "support/journal_texts.h"
#include "support/programs.h"
#include "support/settings.h"
#include "support/test_files.h"
#include "support/zip.h"

namespace pelorin {
namespace {

using namespace ::testing;

// A cube of its own and one from the file "p.stp", 100 mm further along x.
std::string KitText() {
  StepBuilder file;
  const BuiltProduct kit = file.Product("kit");
  file.Place(kit, file.Part("cube"));
  file.Place(kit, file.External("p", "p.stp"), {.in_parent = file.Frame({100, 0, 0})});
  return file.Text();
}

// KitText refers to this cube by the file name "p.stp". Found beside the kit, it adds the second
// solid; opened by mistake as the root, it shows up as a single cube.
std::string PartText() {
  StepBuilder file;
  file.Part("cube");
  return file.Text();
}

// What an import must give, whatever the form of the file: two cubes of 10 mm, centred on
// (5, 5, 5) and (105, 5, 5). The result is what the user was told.
std::vector<std::string> ExpectTheKit(const std::string& path) {
  TestSettings settings;
  settings.validation.level = ValidationSettings::kOn;
  const Imported imported(path);
  if (!imported.document) {
    ADD_FAILURE() << path << " was not opened";
    // ADD_FAILURE does not leave the function, and the document is dereferenced below. The empty
    // list would satisfy a caller that expects no messages, so the recorded failure is what fails
    // the test.
    return {};
  }
  EXPECT_EQ(imported.Tree(), "kit(cube,p)");
  EXPECT_EQ(imported.Solids(), 2U);
  // Two cubes of 10 mm make 2 * 1000 = 2000, and the middle of x = 5 and x = 105 is 55. A lost
  // placement would move the centroid to x = 5, and a lost part would halve the volume.
  const MassProperties mass = MeasureContent(*imported.document);
  EXPECT_NEAR(mass.volume, 2000, 1e-6);
  EXPECT_LT(Distance(mass.centroid, {55, 5, 5}), 1e-6);
  return imported.Said();
}

// Each test starts with the plain kit and its part in `folder`, while VRNTemp points to a folder
// of its own, so that whatever unpacking leaves behind can be listed.
class Archives : public Test {
 protected:
  Archives() {
    folder.Write("kit.stp", KitText());
    folder.Write("p.stp", PartText());
  }

  std::string Archive(const std::string& name, std::vector<ZipEntry> entries) const {
    // The part comes first, so an import that simply took the first entry as the root would open
    // one cube and not the kit.
    entries.insert(entries.begin(), {{"p.stp", PartText()}});
    WriteZip(folder / name, entries);
    return folder / name;
  }

  Scratch folder;
  // Declared before the variable that takes its path: members are initialised in this order and
  // destroyed in reverse.
  Scratch temporary;
  ScopedVariable temporary_folder{"VRNTemp", temporary.Path()};
};

TEST_F(Archives, EveryFormOfTheFileGivesWhatThePlainFileGives) {
  EXPECT_THAT(ExpectTheKit(folder / "kit.stp"), IsEmpty());
  // Without an index, the archive's own name names its root.
  EXPECT_THAT(
      ExpectTheKit(Archive("kit.stpa", {{"kit.stp", KitText()}, {"other.stp", PartText()}})),
      IsEmpty());
  // Of the root entries, the last of the right section holds.
  constexpr char kIndex[] =
      "Names=\"p.stp\"\n[files]\nNames=\"p.stp\"\n[root files]\r\nNames=\"p.stp\"\r\n"
      "Names = \"p.stp\"\nNames=\"top.stp\"\n[more]\nNames=\"p.stp\"\n";
  // No entry is called "box.stp", so only the index can lead to the kit. Its other names, before,
  // inside and after the root section, are "p.stp", and taking one of them would give a single
  // cube.
  EXPECT_THAT(ExpectTheKit(Archive("box.stpa", {{"top.stp", KitText()}, {"stpa.ini", kIndex}})),
              IsEmpty());

  // The two forms of a compressed file lie beside the part that they name.
  folder.Write("gz/p.stp", PartText());
  // With -c, gzip writes to its standard output and leaves kit.stp in place for the later lines.
  const std::string gzip = RunProgram({"gzip", "-c", folder / "kit.stp"}).out;
  EXPECT_THAT(ExpectTheKit(folder.Write("gz/kit.stpZ", gzip)), IsEmpty());
  folder.Write("zip/p.stp", PartText());
  // The second form is a zip with one entry, whose name has no relation to the file's and must not
  // matter.
  WriteZip(folder / "zip/kit.stpZ", {{"whatever.name", KitText()}});
  EXPECT_THAT(ExpectTheKit(folder / "zip/kit.stpZ"), IsEmpty());
  EXPECT_THAT(temporary.Files(), IsEmpty());
}

TEST_F(Archives, AnArchiveWithoutItsRootOpensNothingAndLeavesNothing) {
  const Journal journal;
  const std::string index = "[root files]\nNames=\"part.stp\"\n";
  // The index asks for "part.stp" but the entry is "part.step"; neither this near match nor the
  // "p.stp" that Archive adds may stand in for it.
  EXPECT_FALSE(OpenFile(Archive("kit.stpa", {{"part.step", PartText()}, {"stpa.ini", index}})));
  EXPECT_THAT(MessageTexts(journal, "VRNReportBox.Msg.Err.Invalid"), SizeIs(1));
  EXPECT_EQ(journal.Worst(), Severity::kError);
  EXPECT_THAT(temporary.Files(), IsEmpty());
}

TEST_F(Archives, NoEntryReachesOutOfItsFolderOrIntoTheUsersFiles) {
  // The temporary folder is the user's, with files named like the entries.
  const ScopedVariable users_folder("VRNTemp", folder.Path());
  const Scratch outside;
  // The last two entries work as a pair: if the link were made, "link/p.stp" would be written
  // through it into `outside`.
  const std::string archive = Archive("kit.stpa", {{"kit.stp", KitText()},
                                                   {"../x", "1"},
                                                   {"sub/../../y", "2"},
                                                   {"..\\z", "3"},
                                                   {outside / "absolute", "4"},
                                                   {"link", outside.Path(), true},
                                                   {"link/p.stp", "5"}});
  // Listed after the archive is written, because the archive lies in this folder too. Cleaning up
  // by entry name would delete the user's kit.stp and p.stp, which the comparison would show.
  const std::vector<std::string> before = folder.Files();
  const std::string kit = ReadWholeFile(folder / "kit.stp");
  EXPECT_THAT(ExpectTheKit(archive), ElementsAre("RefusedEntry", "RefusedEntry", "RefusedEntry",
                                                 "RefusedEntry", "RefusedEntry"));
  EXPECT_THAT(outside.Files(), IsEmpty());
  EXPECT_THAT(folder.Files(), ContainerEq(before));
  EXPECT_EQ(ReadWholeFile(folder / "kit.stp"), kit);
}

TEST_F(Archives, WhatUnpacksBeyondTheLimitIsRefusedWithAMessage) {
  TestSettings settings;
  settings.step.reading.unpack_limit = 1000;
  const std::string archive = Archive("kit.stpa", {{"kit.stp", KitText()}});
  folder.Write("z/p.stp", PartText());
  WriteZip(folder / "z/kit.stpZ", {{"kit.stp", KitText()}});
  for (const std::string& path : {archive, folder / "z/kit.stpZ"}) {
    // A new journal for each path, so that the message checked below belongs to this file.
    const Journal journal;
    EXPECT_FALSE(OpenFile(path)) << path;
    ASSERT_THAT(journal.messages, Not(IsEmpty()));
    EXPECT_THAT(journal.messages.back().text, HasSubstr("limit"));
    EXPECT_THAT(temporary.Files(), IsEmpty());
  }
  // The same archive opens under a limit of 1048576, which shows that the limit was the reason for
  // the refusal.
  settings.step.reading.unpack_limit = 1 << 20;
  ExpectTheKit(archive);
}

TEST(ArchiveCommand, TheLimitIsASettingOfTheCommandLine) {
  const Scratch folder;
  WriteZip(folder / "kit.stpa", {{"kit.stp", PartText()}});
  const ProgramResult refused = RunPelorin({"open", folder / "kit.stpa", "--unpack-limit", "100"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_THAT(refused.err, HasSubstr("unpack-limit"));
  // Without the option the same file opens, so the default limit lies above what this archive
  // needs.
  EXPECT_EQ(RunPelorin({"open", folder / "kit.stpa"}).exit_code, 0);
}

}  // namespace
}  // namespace pelorin
