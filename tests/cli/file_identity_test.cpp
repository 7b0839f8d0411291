// A file is known by what it is, not by the path that names it: a run never takes another path to
// a file that it reads for a new file, nor a text that merely looks like a file name for a
// reference, nor a link or a name in another case for a file that another run made.
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "host/base/files.h"
#include "support/narrow_folder.h"
#include "support/programs.h"
#include "support/step_builder.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using namespace ::testing;
using nlohmann::json;

// An assembly "top" of the parts "plate" and "post", cubes of the given sides 100 mm apart.
std::string TwoCubes(double plate, double post, const std::string& root = "top") {
  StepBuilder file;
  const BuiltProduct top = file.Product(root);
  file.Place(top, file.Part("plate", plate), {.name = "plate.1"});
  file.Place(top, file.Part("post", post),
             {.name = "post.1", .in_parent = file.Frame({100, 0, 0})});
  return file.Text();
}

double Cubes(double plate, double post) { return plate * plate * plate + post * post * post; }

// The totals of the file as a user opens it, measured.
json Totals(const std::string& path) {
  const ProgramResult opened = RunPelorin({"open", path, "--json", "--validate"});
  EXPECT_EQ(opened.exit_code, 0) << opened.err;
  return opened.exit_code == 0 ? json::parse(opened.out)["totals"] : json();
}

// Each file below the folder, with what it holds.
std::map<std::string, std::string> Contents(const Scratch& folder) {
  std::map<std::string, std::string> contents;
  for (const std::string& file : folder.Files()) contents[file] = ReadWholeFile(folder / file);
  return contents;
}

// An assembly of two parts in files of their own, "in/top.stp", "in/plate.stp" and "in/post.stp",
// and "other" holding another path to each: a hard link, or the same folder bound elsewhere.
class OtherPaths : public Test {
 protected:
  void SetUp() override {
    const std::string source = folder.Write("source.stp", TwoCubes(10, 4));
    VRNCreateDirectory(folder / "in");
    ASSERT_EQ(
        RunPelorin({"convert", source, folder / "in/top.stp", "--assembly-mode", "2", "--validate"})
            .exit_code,
        0);
    std::filesystem::remove(source);
    VRNCreateDirectory(folder / "other");
  }

  // Runs pelorin with "other" bound to "in", in a mount namespace of its own that ends with it;
  // nothing when this process may not bind folders.
  std::optional<ProgramResult> RunThroughBoundFolder(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"unshare",
                                        "--mount",
                                        "--propagation",
                                        "private",
                                        "sh",
                                        "-c",
                                        R"(mount --bind "$1" "$2" && shift 2 && exec "$@")",
                                        "sh",
                                        folder / "in",
                                        folder / "other",
                                        PelorinProgram()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ProgramResult result = RunProgram(command);
    if (result.err.find("pelorin") == std::string::npos && result.exit_code != 0) {
      return std::nullopt;  // the binding itself was refused
    }
    return result;
  }

  void ExpectInputAsItWas(const std::map<std::string, std::string>& before) {
    EXPECT_EQ(Contents(folder), before);
    const json totals = Totals(folder / "in/top.stp");
    EXPECT_EQ(totals["solids"], 2);
    EXPECT_NEAR(totals["volume"].get<double>(), Cubes(10, 4), 1e-6);
  }

  Scratch folder;
};

struct OtherPathCase {
  std::string name;
  std::vector<std::string> arguments;  // "IN" and "OTHER" stand for the two folders
  std::string said;
};

void PrintTo(const OtherPathCase& c, std::ostream* out) { *out << c.name; }

const std::vector<OtherPathCase> kOtherPathCases = {
    {"TargetOverAPart",
     {"convert", "IN/top.stp", "OTHER/post.stp"},
     "OTHER/post.stp (which is IN/post.stp by another path) is not written: IN/top.stp refers to "
     "it"},
    {"ReportOverAPart",
     {"open", "IN/top.stp", "--report", "OTHER/plate.stp"},
     "The report is not written to OTHER/plate.stp (which is IN/plate.stp by another path): "
     "IN/top.stp refers to it"},
    {"TargetOverTheInput",
     {"convert", "IN/top.stp", "OTHER/top.stp", "--assembly-mode", "2"},
     "OTHER/top.stp is not written: it is the input IN/top.stp by another path. Name the target "
     "IN/top.stp to replace the input."},
    {"ReportOverTheInput",
     {"convert", "IN/top.stp", "out.stp", "--report", "OTHER/top.stp"},
     "The report is not written to OTHER/top.stp (which is IN/top.stp by another path): it is a "
     "file that this run reads."},
    {"ReportOverTheTarget",
     {"convert", "IN/plate.stp", "IN/p.stp", "--report", "OTHER/p.stp"},
     "The report is not written to OTHER/p.stp (which is IN/p.stp by another path): it is the file "
     "that this run writes."},
};

// Each case names a file by a path that the run does not read by: it is refused before any work
// (exit 2), and every file stays as it was.
class ReadFileByAnotherPath : public OtherPaths, public WithParamInterface<OtherPathCase> {
 protected:
  std::vector<std::string> Arguments(const std::string& other) const {
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
      argument = ReplaceAll(ReplaceAll(argument, "IN/", folder / "in/"), "OTHER/", other);
      if (argument == "out.stp") argument = folder / "out.stp";
    }
    return arguments;
  }
  std::string Said(const std::string& other) const {
    return ReplaceAll(ReplaceAll(GetParam().said, "IN/", folder / "in/"), "OTHER/", other);
  }
};

TEST_P(ReadFileByAnotherPath, ThroughAHardLinkIsWrongUsage) {
  // Each file that the case names in the other folder is a hard link to its namesake.
  if (GetParam().name == "ReportOverTheTarget") {
    ASSERT_EQ(RunPelorin({"convert", folder / "in/plate.stp", folder / "in/p.stp"}).exit_code, 0);
  }
  for (const std::string& file : folder.Files()) {
    if (file.starts_with("in/")) {
      std::filesystem::create_hard_link(folder / file, folder / ("other/" + file.substr(3)));
    }
  }
  const std::map<std::string, std::string> before = Contents(folder);
  const ProgramResult result = RunPelorin(Arguments(folder / "other/"));
  EXPECT_EQ(result.exit_code, 2) << result.err;
  EXPECT_THAT(result.err, HasSubstr(Said(folder / "other/")));
  ExpectInputAsItWas(before);
}

TEST_P(ReadFileByAnotherPath, ThroughABoundFolderIsWrongUsage) {
  if (GetParam().name == "ReportOverTheTarget") {
    ASSERT_EQ(RunPelorin({"convert", folder / "in/plate.stp", folder / "in/p.stp"}).exit_code, 0);
  }
  const std::map<std::string, std::string> before = Contents(folder);
  const std::optional<ProgramResult> result = RunThroughBoundFolder(Arguments(folder / "other/"));
  if (!result) GTEST_SKIP() << "this process may not bind a folder in a mount namespace";
  EXPECT_EQ(result->exit_code, 2) << result->err;
  EXPECT_THAT(result->err, HasSubstr(Said(folder / "other/")));
  ExpectInputAsItWas(before);
}

// A symbolic link to the input beside it, named as the target, would be replaced by the new root
// file while the part files were rewritten under the input, which stayed as it was.
TEST_F(OtherPaths, ALinkToTheInputAsTheTargetIsWrongUsage) {
  std::filesystem::create_symlink("top.stp", folder / "in/link.stp");
  const std::map<std::string, std::string> before = Contents(folder);
  for (const std::string command : {"convert", "insert"}) {
    std::vector<std::string> run = {command, folder / "in/top.stp"};
    if (command == "insert") run.insert(run.end(), {folder / "in/plate.stp", "--output"});
    run.insert(run.end(), {folder / "in/link.stp", "--unit", "inch"});
    const ProgramResult result = RunPelorin(run);
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_THAT(result.err, HasSubstr(folder / "in/link.stp is not written: it is the input " +
                                      folder / "in/top.stp by another path"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "in/link.stp"));
    ExpectInputAsItWas(before);
  }
}

// The refusals name the file that a link, or a hard link, stands for.
TEST_F(OtherPaths, ARefusalNamesTheFileThatALinkStandsFor) {
  std::filesystem::create_symlink("plate.stp", folder / "in/pl.stp");
  const ProgramResult over_part =
      RunPelorin({"convert", folder / "in/top.stp", folder / "in/pl.stp"});
  EXPECT_EQ(over_part.exit_code, 2) << over_part.err;
  EXPECT_THAT(over_part.err, HasSubstr(folder / "in/pl.stp (which is " +
                                       folder / "in/plate.stp by another path) is not written: " +
                                       folder / "in/top.stp refers to it"));

  const std::vector<std::string> batch = {"batch", folder / "in/top.stp", "--output",
                                          folder / "out"};
  ASSERT_EQ(RunPelorin(batch).exit_code, 0);
  std::filesystem::create_hard_link(folder / "out/top.VRNProduct", folder / "other/r.txt");
  std::vector<std::string> with_report = batch;
  with_report.insert(with_report.end(), {"--report", folder / "other/r.txt"});
  const ProgramResult over_result = RunPelorin(with_report);
  EXPECT_EQ(over_result.exit_code, 2) << over_result.err;
  EXPECT_THAT(
      over_result.err,
      HasSubstr("The report is not written to " + folder / "other/r.txt (which is " +
                folder /
                    "out/top.VRNProduct by another path): it is the file that this run writes."));
}

// A target elsewhere that refers to the input's part files by other paths, here hard links, as
// a copy of the input beside them does: the parts are written under other names, and the input's
// files stay as they were.
TEST_F(OtherPaths, APartFileThatTheRunReadsIsKeptWhateverPathTheTargetGivesIt) {
  for (const char* part : {"plate.stp", "post.stp"}) {
    std::filesystem::create_hard_link(folder / ("in/" + std::string(part)),
                                      folder / ("other/" + std::string(part)));
  }
  std::filesystem::copy_file(folder / "in/top.stp", folder / "other/copy.stp");
  const std::map<std::string, std::string> before = Contents(folder);
  const ProgramResult result =
      RunPelorin({"convert", folder / "in/top.stp", folder / "other/copy.stp", "--assembly-mode",
                  "2", "--validate"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr(folder / "other/post.stp is kept as it was, since this run "
                                             "reads it"));
  for (const auto& [file, text] : before) {
    if (file.starts_with("in/")) {
      EXPECT_EQ(ReadWholeFile(folder / file), text) << file;
    }
  }
  const json totals = Totals(folder / "other/copy.stp");
  EXPECT_NEAR(totals["volume"].get<double>(), Cubes(10, 4), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(EveryFileThatARunReadsOrWrites, ReadFileByAnotherPath,
                         ValuesIn(kOtherPathCases),
                         [](const auto& info) { return info.param.name; });

// Only what a file's references hold is a reference: a product named like another result's file
// is no reason to replace that file, in a Part 21 file or in an AP242 XML file.
TEST(References, ATextThatLooksLikeAFileNameIsNoReference) {
  struct Case {
    std::string extension;  // of both results
    std::string plate;      // the first result's file of its plate
    std::string mode;       // of the second result, before it is converted again
  };
  for (const Case& c : {Case{".stp", "plate.stp", "1"}, Case{".stpx", "plate_Rep.stp", "2"}}) {
    SCOPED_TRACE(c.extension);
    const Scratch in;
    const Scratch out;
    // The first result's plate is a 10 mm cube in a file of its own.
    ASSERT_EQ(RunPelorin({"convert", in.Write("a.stp", TwoCubes(10, 4, "a")),
                          out / ("a" + c.extension), "--assembly-mode", "2", "--validate"})
                  .exit_code,
              0);
    const std::optional<FileIdentity> plate = IdentityOf(out / c.plate);
    ASSERT_TRUE(plate);
    // The second result's root is named after that file, and a part has its name for an id.
    StepBuilder file;
    const BuiltProduct top = file.Product("b");
    file.Edit(top.product, "'name'", "'" + c.plate + "'");
    file.Place(top, file.Part(c.plate, 2), {.name = "bolt.1"});
    const std::string second = out / ("b" + c.extension);
    ASSERT_EQ(
        RunPelorin({"convert", in.Write("b.stp", file.Text()), second, "--assembly-mode", c.mode})
            .exit_code,
        0);

    // Converted again into that target, the second result's 20 mm plate takes another name.
    const ProgramResult again = RunPelorin({"convert", in.Write("b2.stp", TwoCubes(20, 4, "b")),
                                            second, "--assembly-mode", "2", "--validate"});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_THAT(again.err, HasSubstr(out / c.plate + " is kept as it was"));
    EXPECT_EQ(IdentityOf(out / c.plate), plate);
    EXPECT_NEAR(Totals(out / ("a" + c.extension))["volume"].get<double>(), Cubes(10, 4), 1e-6);
    EXPECT_NEAR(Totals(second)["volume"].get<double>(), Cubes(20, 4), 1e-6);
  }
}

// A document that no shape refers to, and an XML File that nothing assigns, are not read for any
// part: though they name another result's file, a rerun into their result leaves that file alone.
TEST(References, ADocumentThatNoShapeReachesIsNoReference) {
  // A datasheet document of the first product definition, identified by the file's name.
  const auto with_datasheet = [](const std::string& text, const std::string& file) {
    std::smatch definition;
    EXPECT_TRUE(std::regex_search(text, definition, std::regex(R"((#\d+)=PRODUCT_DEFINITION\()")));
    const std::string extra = Concat(
        "#9001=EXTERNAL_SOURCE(IDENTIFIER('drawings'));\n#9002=IDENTIFICATION_ROLE('id',$);\n",
        "#9004=DOCUMENT_TYPE('drawing');\n#9005=DOCUMENT_FILE('", file,
        "','datasheet','',#9004,'',$);\n#9006=APPLIED_DOCUMENT_REFERENCE(#9005,'',(",
        definition[1].str(), "));\n#9003=APPLIED_EXTERNAL_IDENTIFICATION_ASSIGNMENT('", file,
        "',#9002,#9001,(#9005));\n");
    return ReplaceAll(text, "ENDSEC;\nEND-ISO", extra + "ENDSEC;\nEND-ISO");
  };
  // A File element that no document assigns.
  const auto with_loose_file = [](const std::string& text, const std::string& file) {
    const std::string extra = Concat(
        R"(<File uid="DF__9000"><Id><Identifier uid="I__9001" id=")", file,
        R"(" idRoleRef="C__4" idContextRef="O__2"/></Id><VersionId id="/NULL"/></File>)", "\n");
    const size_t end = text.rfind("</");  // of the root element
    EXPECT_NE(end, std::string::npos);
    return text.substr(0, end) + extra + text.substr(end);
  };
  struct Case {
    std::string extension;
    std::string plate;  // the first result's file of its plate
    std::function<std::string(const std::string&, const std::string&)> naming;
  };
  for (const Case& c : {Case{".stp", "plate.stp", with_datasheet},
                        Case{".stpx", "plate_Rep.stp", with_loose_file}}) {
    SCOPED_TRACE(c.extension);
    const Scratch in;
    const Scratch out;
    ASSERT_EQ(RunPelorin({"convert", in.Write("a.stp", TwoCubes(10, 4, "a")),
                          out / ("a" + c.extension), "--assembly-mode", "2"})
                  .exit_code,
              0);
    const std::string plate = ReadWholeFile(out / c.plate);
    const std::string second = out / ("b" + c.extension);
    ASSERT_EQ(RunPelorin({"convert", in.Write("b.stp", TwoCubes(2, 2, "b")), second}).exit_code, 0);
    WriteWholeFile(second, c.naming(ReadWholeFile(second), c.plate));
    ASSERT_EQ(RunPelorin({"open", second}).exit_code, 0);

    const ProgramResult again = RunPelorin({"convert", in.Write("b2.stp", TwoCubes(20, 4, "b")),
                                            second, "--assembly-mode", "2", "--validate"});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_THAT(again.err, HasSubstr(out / c.plate + " is kept as it was"));
    EXPECT_TRUE(ReadWholeFile(out / c.plate) == plate) << c.plate << " was replaced";
    EXPECT_NEAR(Totals(out / ("a" + c.extension))["volume"].get<double>(), Cubes(10, 4), 1e-6);
    EXPECT_NEAR(Totals(second)["volume"].get<double>(), Cubes(20, 4), 1e-6);
  }
}

// A result whose part file the user made a link to a library: a rerun, and a run in place, write
// the new part file in the link's place, and the library's file stays as it was.
TEST(LinkedPartFile, IsReplacedAsTheLinkAndTheFileThatItNamesIsKept) {
  for (const std::string target : {"a.stp", "a.stpZ", "a.stpx", "a.VRNProduct"}) {
    SCOPED_TRACE(target);
    const Scratch folder;
    const std::string input = folder.Write("in/a.stp", TwoCubes(10, 4));
    const std::string result = folder / ("out/" + target);
    VRNCreateDirectory(folder / "out");
    const std::vector<std::string> options = {"--assembly-mode", "2", "--validate"};
    std::vector<std::string> convert = {"convert", input, result};
    convert.insert(convert.end(), options.begin(), options.end());
    ASSERT_EQ(RunPelorin(convert).exit_code, 0);
    // The plate's file, whatever this result names it, moves to the library and is linked.
    std::string plate;
    for (const std::string& file : folder.Files()) {
      if (file.starts_with("out/plate")) plate = folder / file;
    }
    ASSERT_FALSE(plate.empty());
    const std::string name = VRNSplitPath(plate).FileName();
    const std::string library = folder / ("lib/" + name);
    VRNCreateDirectory(folder / "lib");
    std::filesystem::rename(plate, library);
    std::filesystem::create_symlink("../lib/" + name, plate);
    const std::string kept = ReadWholeFile(library);
    const std::vector<std::string> files = folder.Files();

    std::vector<std::string> in_place = {"convert", result, result};
    in_place.insert(in_place.end(), options.begin(), options.end());
    for (const auto& command : {convert, in_place}) {
      const ProgramResult run = RunPelorin(command);
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_THAT(run.err, Not(HasSubstr("kept")));
      // No other file took the plate's place; a native part that holds the same is used as it is.
      EXPECT_EQ(folder.Files(), files);
      EXPECT_EQ(ReadWholeFile(library), kept);
      const json totals = Totals(result);
      EXPECT_EQ(totals["solids"], 2);
      EXPECT_NEAR(totals["volume"].get<double>(), Cubes(10, 4), 1e-6);
      // The next run meets a link again.
      std::filesystem::remove(plate);
      std::filesystem::create_symlink("../lib/" + name, plate);
    }
  }
}

// A rerun would refer to a native part file that already holds the part as it is; named as the
// report, that file is the report's, and the part is written under another name.
TEST(ReusedPartFile, LeavesItsNameToTheReport) {
  const Scratch in;
  const std::string input = in.Write("asm.stp", TwoCubes(10, 4));
  struct Case {
    std::vector<std::string> run;  // "OUT" stands for the folder of the results
    std::string result;
    std::string plate;  // the part file that the first run writes
  };
  for (const Case& c :
       {Case{{"convert", input, "OUT/a.VRNProduct"}, "a.VRNProduct", "plate.VRNPart"},
        Case{{"convert", input, "OUT/a.stp", "--assembly-mode", "3"}, "a.stp", "plate.VRNPart"},
        Case{{"convert", input, "OUT/a.stp", "--assembly-mode", "9"}, "a.stp", "plate.VRNPart"},
        Case{{"batch", input, "--output", "OUT"}, "asm.VRNProduct", "asm.parts/plate.VRNPart"},
        Case{{"insert", input, input, "--output", "OUT/i.VRNProduct"},
             "i.VRNProduct",
             "plate.VRNPart"}}) {
    SCOPED_TRACE(c.result);
    const Scratch out;
    std::vector<std::string> run = c.run;
    for (std::string& word : run) {
      if (word.starts_with("OUT")) word = out.Path() + word.substr(3);
    }
    ASSERT_EQ(RunPelorin(run).exit_code, 0);
    ASSERT_TRUE(IsAReadableFile(out / c.plate));
    run.insert(run.end(), {"--report", out / c.plate, "--validate"});
    const ProgramResult again = RunPelorin(run);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_THAT(again.err,
                HasSubstr("in place of " + out / c.plate + ", which this run's report takes"));
    EXPECT_THAT(ReadWholeFile(out / c.plate), HasSubstr("Pelorin"));
    EXPECT_NEAR(Totals(out / c.result)["volume"].get<double>(),
                c.run[0] == "insert" ? 2 * Cubes(10, 4) : Cubes(10, 4), 1e-6);
  }
}

// On a file system that ignores case, a name in another case is the same file, whether it is there
// yet or not: a report or a part file never takes the place of the target or of one another, and a
// target named like one of its own part files still converts, run after run.
TEST(NamesInAnotherCase, AreOneFileWhereTheFileSystemIgnoresCase) {
  const NarrowFolder folder({.case_in_names = true});
  if (!folder.Unavailable().empty()) GTEST_SKIP() << folder.Unavailable();
  const std::string input = folder.Write("asm.stp", TwoCubes(10, 4));
  VRNCreateDirectory(folder / "in");
  ASSERT_EQ(RunPelorin({"convert", input, folder / "in/top.stp", "--assembly-mode", "2"}).exit_code,
            0);
  struct Case {
    std::vector<std::string> options;  // after the input; "F/" stands for a fresh folder
    int exit_code;
    std::string result;  // opened when the run succeeds
  };
  const std::string two = "--assembly-mode=2";
  const std::vector<Case> cases = {
      {{"F/a.stpZ", two, "--report", "F/PLATE.stp"}, 0, "F/a.stpZ"},
      {{"F/a.stpZ", two, "--report", "F/Post.STP"}, 0, "F/a.stpZ"},
      {{"F/b.stpxZ", "--report", "F/PLATE_rep.stp"}, 0, "F/b.stpxZ"},
      {{"F/plate.stpz", two}, 0, "F/plate.stpz"},
      {{"F/a.stpZ", "--assembly-mode=5", "--report", "F/TOP.stp"}, 0, "F/a.stpZ"},
      {{"F/b.stpxz", two, "--report", "F/b.stpxZ"}, 2, ""},
      {{"F/a.stp", "--report", "F/A.STP"}, 2, ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string out = folder / Concat("out", i);
    VRNCreateDirectory(out);
    std::vector<std::string> command = {"convert", input};
    std::string trace;
    for (const std::string& word : c.options) {
      command.push_back(word.starts_with("F/") ? out + word.substr(1) : word);
      trace += word + ' ';
    }
    SCOPED_TRACE(trace);
    for (int run = 0; run < (c.exit_code == 0 ? 2 : 1); ++run) {
      const ProgramResult result = RunPelorin(command);
      EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    }
    if (c.exit_code != 0) {
      EXPECT_TRUE(std::filesystem::is_empty(out));
      continue;
    }
    const json totals = Totals(out + c.result.substr(1));
    EXPECT_EQ(totals["solids"], 2);
    EXPECT_NEAR(totals["volume"].get<double>(), Cubes(10, 4), 1e-6);
  }
  // A report that would shadow a compressed part file names that file as it is.
  const std::string result = folder / "out3/plate.stpz";
  const ProgramResult shadowing =
      RunPelorin({"convert", result, folder / "out3/x.stp", "--report", folder / "out3/POST.stp"});
  EXPECT_EQ(shadowing.exit_code, 2) << shadowing.err;
  EXPECT_THAT(shadowing.err, HasSubstr("(which is " + folder / "out3/post.stpZ by another path): " +
                                       result + " refers to it"));
  // A part file of the input, named in another case, is the file that the run reads.
  const ProgramResult over_part =
      RunPelorin({"convert", folder / "in/top.stp", folder / "in/PLATE.stp"});
  EXPECT_EQ(over_part.exit_code, 2) << over_part.err;
  EXPECT_NEAR(Totals(folder / "in/top.stp")["volume"].get<double>(), Cubes(10, 4), 1e-6);
}

// A part file of the result that is now a link to a file that is gone is still the file that the
// result refers to: a rerun writes the part in the link's place, and makes no file where it led.
TEST(LinkedPartFile, ThatLeadsNowhereIsReplacedAsTheLink) {
  const Scratch in;
  const std::string input = in.Write("a.stp", TwoCubes(10, 4));
  for (const std::string target : {"a.stp", "a.stpZ", "a.stpx", "a.VRNProduct"}) {
    SCOPED_TRACE(target);
    const Scratch out;
    const std::vector<std::string> convert = {"convert", input, out / target, "--assembly-mode",
                                              "2"};
    ASSERT_EQ(RunPelorin(convert).exit_code, 0);
    const std::vector<std::string> files = out.Files();
    const auto plate =
        std::ranges::find_if(files, [](const auto& f) { return f.starts_with("plate"); });
    ASSERT_NE(plate, files.end());
    std::filesystem::remove(out / *plate);
    std::filesystem::create_symlink("gone/" + *plate, out / *plate);

    const ProgramResult again = RunPelorin(convert);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_THAT(again.err, Not(HasSubstr("kept")));
    EXPECT_EQ(out.Files(), files);
    EXPECT_FALSE(std::filesystem::is_symlink(out / *plate));
    EXPECT_FALSE(std::filesystem::exists(out / "gone"));
    const json totals = Totals(out / target);
    EXPECT_EQ(totals["solids"], 2);
    EXPECT_NEAR(totals["volume"].get<double>(), Cubes(10, 4), 1e-6);
  }
}

// A target whose extension differs from ours in case alone is written under the name that the
// user gave: a rerun replaces it, and a report of the same name in another case is another file.
TEST(ExtensionInAnotherCase, IsWrittenAsNamedAndARerunReplacesIt) {
  const Scratch in;
  const std::string lone = [&] {
    StepBuilder file;
    file.Part("lone", 10);
    return in.Write("lone.stp", file.Text());
  }();
  const std::string assembly = in.Write("asm.stp", TwoCubes(10, 4));
  struct Case {
    std::string input;
    std::string target;
    std::string report;
    int solids;
  };
  for (const Case& c : {Case{lone, "k.vrnpart", "", 1}, Case{assembly, "k.vrnproduct", "", 2},
                        Case{lone, "k.stpxz", "", 1}, Case{assembly, "k.stpxz", "k.stpxZ", 2},
                        Case{assembly, "k.STPZ", "", 2}, Case{assembly, "k.Stpx", "", 2}}) {
    SCOPED_TRACE(c.target);
    const Scratch out;
    std::vector<std::string> command = {"convert", c.input, out / c.target, "--validate"};
    if (!c.report.empty()) command.insert(command.end(), {"--report", out / c.report});
    for (int run = 0; run < 2; ++run) {
      const ProgramResult result = RunPelorin(command);
      EXPECT_EQ(result.exit_code, 0) << result.err;
      EXPECT_THAT(result.err, Not(HasSubstr("saved as")));
    }
    const std::vector<std::string> files = out.Files();
    EXPECT_THAT(files, Contains(c.target));
    EXPECT_EQ(Totals(out / c.target)["solids"], c.solids);
    if (!c.report.empty()) {
      EXPECT_THAT(ReadWholeFile(out / c.report), HasSubstr("Pelorin"));
    }
    // Nothing was written twice under another name.
    EXPECT_THAT(files, Each(Not(AnyOf(EndsWith("_1.VRNPart"), EndsWith("_1_Rep.stpZ")))));
  }
}

}  // namespace
}  // namespace pelorin
