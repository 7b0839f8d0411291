// Each message names the user's file that it is about, so that runs side by side can be told apart.
#include <gmock/gmock.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/test_files.h"
#include "support/zip.h"

namespace pelorin {
namespace {

using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Whether the line names one of the files of the command.
bool NamesAFileOf(const std::string& line, const std::vector<std::string>& command) {
  return std::ranges::any_of(command, [&](const std::string& argument) {
    const std::string name = VRNSplitPath(argument).FileName();
    return name.find('.') != std::string::npos && line.find(name) != std::string::npos;
  });
}

// The wrist has a product without geometry, and its reader warns of values that are missing.
TEST(MessageFiles, EveryMessageOfARunNamesItsInputOrItsTarget) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const std::string wrist = Corpus("wrist_ap214.stp");
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"open", wrist},
        {"convert", wrist, folder / "out.stp"},
        {"convert", wrist, folder / "out.stpx"},
        {"convert", wrist, folder / "out.wvr"},
        {"batch", wrist, "--output", folder / "b"},
        {"insert", Corpus("bracket_assembly_ap214.stp"), wrist, "--output", folder / "in.stp"}}) {
    SCOPED_TRACE(command.front() + ' ' + command.back());
    const ProgramResult result = RunPelorin(command);
    EXPECT_THAT(result.err, HasSubstr("wrist_ap214.stp: The product Wiring_holder v1"));
    for (const std::string& line : Lines(result.err)) {
      EXPECT_TRUE(NamesAFileOf(line, command)) << line;
    }
  }
}

// A product's name is not a path, however much it looks like one, nor the file's name when it holds
// that name.
TEST(MessageFiles, AProductNameLikeAPathKeepsTheFileOfItsMessage) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const std::string wrist = ReadWholeFile(Corpus("wrist_ap214.stp"));
  for (const std::string name : {"Wiring/holder v1", "./holder", "../holder", "/abs/holder", "dir/",
                                 "/", "Frame/rail.2", "C:/x/y.stp", "cap.stp"}) {
    SCOPED_TRACE(name);
    const std::string file = folder.Write("p.stp", ReplaceAll(wrist, "Wiring_holder v1", name));
    const ProgramResult result = RunPelorin({"open", file});
    EXPECT_THAT(result.err, HasSubstr("warning: p.stp: The product " + name + " has"));
  }
}

// An entry that cannot be unpacked beside the others is said by its place in the archive.
TEST(MessageFiles, AnEntryThatCannotBeUnpackedIsNamedInTheArchive) {
  const Scratch folder;
  const std::string stand = ReadWholeFile(SourceFile("examples/flywheel_stand.stp"));
  const std::vector<std::pair<std::vector<ZipEntry>, std::string>> cases = {
      {{{".", "x"}, {"kit.stp", stand}}, "its entry \".\" names one of its folders"},
      {{{"a/b.stp", stand}, {"a", "x"}, {"kit.stp", stand}}, "its entry \"a\" names one of"},
      {{{"a", "x"}, {"a/b.stp", stand}, {"kit.stp", stand}},
       "its entry \"a/b.stp\" lies in a folder \"a\" where it has a file"},
  };
  for (const auto& [entries, reason] : cases) {
    SCOPED_TRACE(reason);
    WriteZip(folder / "kit.stpa", entries);
    const Scratch temporary;
    const ProgramResult result = RunProgram(
        {"env", "VRNTemp=" + temporary.Path(), PelorinProgram(), "open", folder / "kit.stpa"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(result.err, HasSubstr("Cannot unpack " + folder / "kit.stpa: " + reason));
    EXPECT_THAT(result.err, Not(HasSubstr(temporary.Path())));
  }
}

// An entry whose name the file system cannot hold is left out with a warning, as a link is; a deep
// one that it can hold is unpacked.
TEST(MessageFiles, AnEntryNamedTooLongForTheFileSystemIsLeftOut) {
  const Scratch folder;
  const std::string stand = ReadWholeFile(SourceFile("examples/flywheel_stand.stp"));
  std::string deep;
  for (int level = 0; level < 1500; ++level) deep += "a/";
  const std::string long_file = std::string(300, 'x') + ".stp";
  const std::string long_folder = std::string(256, 'd') + "/b.stp";
  WriteZip(folder / "kit.stpa",
           {{long_file, "x"}, {long_folder, "x"}, {deep + "c.txt", "x"}, {"kit.stp", stand}});
  const Scratch temporary;
  const ProgramResult result = RunProgram(
      {"env", "VRNTemp=" + temporary.Path(), PelorinProgram(), "open", folder / "kit.stpa"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  for (const std::string& entry : {long_file, long_folder}) {
    EXPECT_THAT(result.err, HasSubstr(folder / "kit.stpa: the entry \"" + entry +
                                      "\" has a name too long for the file system"));
  }
  EXPECT_THAT(result.err, Not(HasSubstr("a/a/a")));
  EXPECT_THAT(result.err, Not(HasSubstr(temporary.Path())));
  EXPECT_THAT(temporary.Files(), IsEmpty());
}

// A warning about a unit names the file that holds the representation, as the reader's own
// warnings do, so that one of a part's file is not taken for one of the assembly's.
TEST(MessageFiles, AUnitWarningNamesTheReferencedFileThatHoldsItsRepresentation) {
  for (const std::string root : {"stand.stp", "stand.stpx"}) {
    SCOPED_TRACE(root);
    const Scratch folder;
    ASSERT_EQ(RunPelorin({"convert", SourceFile("examples/flywheel_stand.stp"), folder / root,
                          "--assembly-mode", "2"})
                  .exit_code,
              0);
    const std::string plate = root.ends_with(".stpx") ? "plate_Rep.stp" : "plate.stp";
    std::string text = ReadWholeFile(folder / plate);
    const std::string radian = "SI_UNIT($,.RADIAN.)";
    ASSERT_NE(text.find(radian), std::string::npos);
    text.replace(text.find(radian), radian.size(), "SI_UNIT('MILLI',.RADIAN.)");
    folder.Write(plate, text);
    const ProgramResult result = RunPelorin({"open", folder / root});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr(Concat(root, ": ", plate, ": SI_UNIT.PREFIX")));
    EXPECT_THAT(result.err, ContainsRegex(Concat(root, ": ", plate,
                                                 ": Representation #[0-9]+ has an angle unit "
                                                 "that cannot be read; radians are assumed")));
  }
}

// libxml2 refuses markup that its buffer cannot hold whole; the message says the limit.
TEST(MessageFiles, XmlMarkupOverTheReadersLimitIsSaidWithTheLimit) {
  const Scratch folder;
  ASSERT_EQ(RunPelorin({"convert", SourceFile("examples/flywheel_stand.stp"), folder / "a.stpx"})
                .exit_code,
            0);
  std::string text = ReadWholeFile(folder / "a.stpx");
  constexpr size_t kLimit = 10'000'000;
  text.insert(text.find("?>") + 2, "<!--" + std::string(kLimit + 1, 'x') + "-->");
  const ProgramResult result = RunPelorin({"open", folder.Write("huge.stpx", text)});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.err,
              ContainsRegex(Concat("huge.stpx, line [0-9]+: a tag, comment, CDATA "
                                   "section or processing instruction here is longer "
                                   "than ",
                                   kLimit, " bytes, the most that the XML reader takes\\.\n")));
}

// The archive's files are unpacked to a temporary folder, which the user never hears of.
TEST(MessageFiles, AFileMissingFromAnArchiveIsNamedInTheArchive) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  ASSERT_EQ(RunPelorin({"convert", Corpus("bracket_assembly_ap214.stp"), folder / "kit.stp",
                        "--assembly-mode", "2"})
                .exit_code,
            0);
  std::vector<ZipEntry> entries;
  for (const std::string& file : folder.Files()) {
    if (file != "nut.stp") entries.push_back({file, ReadWholeFile(folder / file)});
  }
  WriteZip(folder / "kit.stpa", entries);
  // Either form of the report: the one without file marks names each referenced file itself.
  for (const std::string marks : {"true", "false"}) {
    const Scratch temporary;
    const ProgramResult result = RunProgram({"env", "VRNTemp=" + temporary.Path(), PelorinProgram(),
                                             "open", folder / "kit.stpa", "--report",
                                             folder / "report.txt", "--report-files", marks});
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_THAT(result.err, HasSubstr(folder / "kit.stpa/nut.stp"));
    for (const std::string& said : {result.err, ReadWholeFile(folder / "report.txt")}) {
      EXPECT_THAT(said, Not(HasSubstr(temporary.Path()))) << "--report-files " << marks;
    }
    EXPECT_THAT(temporary.Files(), IsEmpty());
  }
  const ProgramResult json = RunPelorin({"open", folder / "kit.stpa", "--json"});
  std::vector<std::string> missing;
  const nlohmann::json summary = nlohmann::json::parse(json.out);
  for (const auto& product : summary["products"]) {
    if (product.contains("missing_file")) missing.push_back(product["missing_file"]);
  }
  EXPECT_THAT(missing, ElementsAre(folder / "kit.stpa/nut.stp")) << json.out;
}

// The bracket assembly with a file for each part, whose references to the nut's file say `nut` in
// place of nut.stp. The files are packed into kit.stpa, all but the nut's.
std::vector<ZipEntry> KitReferringToTheNutAs(const Scratch& folder, const Scratch& parts,
                                             const std::string& nut) {
  EXPECT_EQ(RunPelorin({"convert", Corpus("bracket_assembly_ap214.stp"), parts / "kit.stp",
                        "--assembly-mode", "2"})
                .exit_code,
            0);
  std::vector<ZipEntry> entries;
  for (const std::string& file : parts.Files()) {
    const std::string text = ReadWholeFile(parts / file);
    if (file != "nut.stp")
      entries.push_back({file, ReplaceAll(text, "'nut.stp'", "'" + nut + "'")});
  }
  WriteZip(folder / "kit.stpa", entries);
  return entries;
}

std::vector<std::string> MissingFiles(const ProgramResult& json) {
  std::vector<std::string> missing;
  const nlohmann::json summary = nlohmann::json::parse(json.out);
  for (const auto& product : summary["products"]) {
    if (product.contains("missing_file")) missing.push_back(product["missing_file"]);
  }
  return missing;
}

// An archive stands for the folder that held its files, in the archive's own folder: a reference
// that leaves it is sought there, never beside the temporary folder where the files are unpacked.
TEST(MessageFiles, AReferenceLeavingAnArchiveIsSoughtBesideTheArchive) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const Scratch parts;
  KitReferringToTheNutAs(folder, parts, "../nut.stp");
  const std::string nut = ReadWholeFile(parts / "nut.stp");
  const Scratch temporary;
  VRNCreateDirectory(temporary / "unpack");
  WriteWholeFile(temporary / "nut.stp", nut);  // beside the unpack folder: never to be read
  const auto open = [&] {
    return RunProgram({"env", "VRNTemp=" + temporary / "unpack", PelorinProgram(), "open",
                       folder / "kit.stpa", "--json"});
  };

  ProgramResult json = open();
  EXPECT_EQ(json.exit_code, 3) << json.err;
  EXPECT_THAT(json.err, HasSubstr("The file " + folder / "nut.stp" + " was not found"));
  EXPECT_THAT(MissingFiles(json), ElementsAre(folder / "nut.stp"));

  WriteWholeFile(folder / "nut.stp", nut);
  json = open();
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_THAT(MissingFiles(json), IsEmpty());
}

// A reference by an absolute path names that path, from a file of a folder or of an archive.
TEST(MessageFiles, AMissingFileReferredToByAnAbsolutePathIsNamedByIt) {
  REQUIRE_TEST_DATA();
  const Scratch folder;
  const Scratch parts;
  const std::string nut = folder / "elsewhere/nut.stp";
  for (const ZipEntry& entry : KitReferringToTheNutAs(folder, parts, nut)) {
    WriteWholeFile(parts / entry.name, entry.content);
  }
  VRNDeleteFile(parts / "nut.stp");
  for (const std::string& input : {parts / "kit.stp", folder / "kit.stpa"}) {
    const ProgramResult json = RunPelorin({"open", input, "--json"});
    EXPECT_EQ(json.exit_code, 3) << input;
    EXPECT_THAT(json.err, HasSubstr("The file " + nut + " was not found")) << input;
    EXPECT_THAT(MissingFiles(json), ElementsAre(nut)) << input;
  }
}

}  // namespace
}  // namespace pelorin
