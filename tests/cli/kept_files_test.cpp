// A run never replaces a file that it read, nor a result of an earlier run that its target did not
// refer to; a report never takes the place of a file that the run reads or writes.
#include <gmock/gmock.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "host/base/files.h"
#include "support/programs.h"
#include "support/step_builder.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using namespace ::testing;
using nlohmann::json;

// A part "plate" and, in a sub-assembly "frame", another part: two cubes 100 mm apart.
struct Assembly {
  std::string name;
  std::string other;
  double plate_side;
  double other_side;

  std::string Text() const {
    StepBuilder file;
    const BuiltProduct top = file.Product(name);
    const BuiltProduct frame = file.Product("frame");
    file.Place(top, file.Part("plate", plate_side), {.name = "plate.1"});
    file.Place(frame, file.Part(other, other_side), {.name = other + ".1"});
    file.Place(top, frame, {.name = "frame.1", .in_parent = file.Frame({100, 0, 0})});
    return file.Text();
  }
  double Volume() const {
    return plate_side * plate_side * plate_side + other_side * other_side * other_side;
  }
};

const Assembly kStand{"stand", "post", 10, 4};
const Assembly kRack{"rack", "rail", 20, 6};

// Opens the file as a user would: the measures must be those of the cubes, and match those that
// the file states where it states them (native parts state none).
void ExpectWhole(const std::string& path, int solids, double volume, bool states_measures = true) {
  SCOPED_TRACE(path);
  const ProgramResult opened = RunPelorin({"open", path, "--json", "--validate"});
  ASSERT_EQ(opened.exit_code, 0) << opened.err;
  const json result = json::parse(opened.out);
  EXPECT_EQ(result["validation"], states_measures ? "passed" : "none");
  EXPECT_EQ(result["totals"]["solids"], solids);
  EXPECT_NEAR(result["totals"]["volume"].get<double>(), volume, 1e-6 * volume);
}

std::vector<std::string> FilesIn(const Scratch& folder, std::string_view extension) {
  std::vector<std::string> paths;
  for (const std::string& file : folder.Files()) {
    if (file.ends_with(extension)) paths.push_back(folder / file);
  }
  return paths;
}

// One way of writing a file per part: a command, its options and what it writes.
struct Road {
  std::string name;
  std::string extension;  // of the main target
  std::vector<std::string> options;
  enum class Command : std::uint8_t { kConvert, kBatch, kInsert } command = Command::kConvert;
  bool native_parts = false;  // whose documents state no measures
  bool parts_apart = false;   // each document's parts have a folder of their own
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class TwoConversionsIntoOneFolder : public TestWithParam<Road> {
 protected:
  // Converts the assembly into the folder "out"; the result is the main file.
  // A warning is expected to name a kept file whose path starts with `kept`.
  std::string Convert(const Assembly& assembly, const std::string& kept = "") {
    const Road& road = GetParam();
    const std::string input = inputs / (assembly.name + ".stp");
    if (!IsAReadableFile(input)) inputs.Write(assembly.name + ".stp", assembly.Text());
    std::string target = out / (assembly.name + road.extension);
    std::vector<std::string> command;
    switch (road.command) {
      case Road::Command::kConvert:
        command = {"convert", input, target};
        break;
      case Road::Command::kBatch:
        command = {"batch", input, "--output", out.Path()};
        break;
      case Road::Command::kInsert:
        command = {"insert", input, Bolt(), "--output", target};
        break;
    }
    command.emplace_back("--validate");
    command.insert(command.end(), road.options.begin(), road.options.end());
    const ProgramResult result = RunPelorin(command);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    if (kept.empty()) {
      EXPECT_THAT(result.err, Not(HasSubstr("is kept as it was")));
    } else {
      EXPECT_THAT(result.err,
                  AllOf(HasSubstr("warning: " + kept), HasSubstr(" is kept as it was")));
    }
    return target;
  }

  // A lone part that an insertion adds to each assembly.
  std::string Bolt() {
    StepBuilder file;
    file.Part("bolt", 1);
    return inputs.Write("bolt.stp", file.Text());
  }
  void ExpectBothWhole(const std::string& stand, const std::string& rack) const {
    const bool inserts = GetParam().command == Road::Command::kInsert;
    const bool native = GetParam().native_parts;
    ExpectWhole(stand, inserts ? 3 : 2, kStand.Volume() + (inserts ? 1 : 0), !native);
    ExpectWhole(rack, inserts ? 3 : 2, kRack.Volume() + (inserts ? 1 : 0), !native);
  }

  Scratch inputs;
  Scratch out;
};

TEST_P(TwoConversionsIntoOneFolder, KeepsTheFirstResultWholeAndTheSecondKeepsItsNames) {
  const std::string stand = Convert(kStand);
  const std::vector<std::string> first = out.Files();
  // The rack's plate is not the stand's: it takes another name.
  const std::string rack = Convert(kRack, GetParam().parts_apart ? "" : out / "plate");
  const std::vector<std::string> both = out.Files();
  EXPECT_THAT(both, IsSupersetOf(first));
  EXPECT_GT(both.size(), first.size());

  // Run again, each replaces its own files and makes no new one.
  Convert(kRack, GetParam().parts_apart ? "" : out / "plate");
  Convert(kStand);
  EXPECT_EQ(out.Files(), both);

  ExpectBothWhole(stand, rack);
  EXPECT_EQ(Part21Findings(FilesIn(out, ".stp"), "ap242e1"), "");
  for (const std::string& file : FilesIn(out, ".stpx")) EXPECT_EQ(SchemaFindings(file), "");
}

TEST_P(TwoConversionsIntoOneFolder, TwoResultsWithTheSamePartsShareNoFile) {
  const Assembly twin{"twin", kStand.other, kStand.plate_side, kStand.other_side};
  const std::string stand = Convert(kStand);
  // The twin's plate holds what the stand's does, but is another result's file.
  const std::string other = Convert(twin, GetParam().parts_apart ? "" : out / "plate");

  // Converting the stand anew, with a larger plate, leaves the twin as it was.
  const Assembly larger{"stand", kStand.other, 2 * kStand.plate_side, kStand.other_side};
  inputs.Write("stand.stp", larger.Text());
  Convert(larger);
  const bool inserts = GetParam().command == Road::Command::kInsert;
  const bool native = GetParam().native_parts;
  ExpectWhole(stand, inserts ? 3 : 2, larger.Volume() + (inserts ? 1 : 0), !native);
  ExpectWhole(other, inserts ? 3 : 2, twin.Volume() + (inserts ? 1 : 0), !native);
}

INSTANTIATE_TEST_SUITE_P(
    EveryRoadThatWritesAFilePerPart, TwoConversionsIntoOneFolder,
    Values(Road{.name = "FilePerPart", .extension = ".stp", .options = {"--assembly-mode", "2"}},
           Road{.name = "NativeDocuments",
                .extension = ".stp",
                .options = {"--assembly-mode", "3"},
                .native_parts = true},
           Road{.name = "NativeReferences",
                .extension = ".stp",
                .options = {"--assembly-mode", "4"},
                .native_parts = true},
           Road{.name = "Nested", .extension = ".stp", .options = {"--assembly-mode", "5"}},
           Road{.name = "NestedInline", .extension = ".stp", .options = {"--assembly-mode", "6"}},
           Road{.name = "NestedNative",
                .extension = ".stp",
                .options = {"--assembly-mode", "8"},
                .native_parts = true},
           Road{.name = "Shattered",
                .extension = ".stp",
                .options = {"--assembly-mode", "9"},
                .native_parts = true},
           Road{.name = "Compressed", .extension = ".stpZ", .options = {"--assembly-mode", "2"}},
           Road{.name = "Xml", .extension = ".stpx", .options = {}},
           Road{.name = "NestedXml", .extension = ".stpx", .options = {"--assembly-mode", "5"}},
           Road{.name = "CompressedXml", .extension = ".stpxZ", .options = {}},
           Road{.name = "Native", .extension = ".VRNProduct", .options = {}, .native_parts = true},
           Road{.name = "Batch",
                .extension = ".VRNProduct",
                .options = {},
                .command = Road::Command::kBatch,
                .native_parts = true,
                .parts_apart = true},
           Road{.name = "Insert",
                .extension = ".stp",
                .options = {"--assembly-mode", "2"},
                .command = Road::Command::kInsert}),
    [](const auto& info) { return info.param.name; });

// A compressed file refers to its files by their plain names, so a name and its compressed twin
// are one name: two results of which one is compressed never share a file, in either order.
struct TwinRoads {
  std::string name;
  std::string plain;  // extension of the main target; the compressed one adds a "Z"
  std::string mode;
  bool compressed_first;

  // A Part 21 file whose parts are native documents states no measures; an XML file states those of
  // its assemblies.
  bool StatesMeasures() const { return plain == ".stpx" || (mode != "8" && mode != "9"); }
};

void PrintTo(const TwinRoads& roads, std::ostream* out) { *out << roads.name; }

class PlainAndCompressedIntoOneFolder : public TestWithParam<TwinRoads> {
 protected:
  std::string Convert(const Assembly& assembly, const std::string& extension) {
    const std::string source = inputs.Write(assembly.name + ".stp", assembly.Text());
    std::string target = out / (assembly.name + extension);
    const ProgramResult result =
        RunPelorin({"convert", source, target, "--validate", "--assembly-mode", GetParam().mode});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    said = result.err;
    return target;
  }

  Scratch inputs;
  Scratch out;
  std::string said;  // by the last conversion
};

TEST_P(PlainAndCompressedIntoOneFolder, EachResultOpensItsOwnParts) {
  const TwinRoads& roads = GetParam();
  const std::string compressed = roads.plain + "Z";
  const std::string stand = Convert(kStand, roads.compressed_first ? compressed : roads.plain);
  const std::string rack = Convert(kRack, roads.compressed_first ? roads.plain : compressed);
  // Its plate and frame are not the stand's, whose files it names.
  EXPECT_THAT(said, HasSubstr(" is kept as it was"));
  ExpectWhole(stand, 2, kStand.Volume(), roads.StatesMeasures());
  ExpectWhole(rack, 2, kRack.Volume(), roads.StatesMeasures());

  // Run again, in place or not, each replaces its own files and makes no new one.
  const std::vector<std::string> files = out.Files();
  for (const std::string& result : {stand, rack}) {
    const std::string extension = result.substr(result.find_last_of('.'));
    const Assembly& assembly = result == stand ? kStand : kRack;
    const ProgramResult again =
        RunPelorin({"convert", result, result, "--validate", "--assembly-mode", roads.mode});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    Convert(assembly, extension);
  }
  EXPECT_EQ(out.Files(), files);
  ExpectWhole(stand, 2, kStand.Volume(), roads.StatesMeasures());
  ExpectWhole(rack, 2, kRack.Volume(), roads.StatesMeasures());
  EXPECT_EQ(Part21Findings(FilesIn(out, ".stp"), "ap242e1"), "");
  for (const std::string& file : FilesIn(out, ".stpx")) EXPECT_EQ(SchemaFindings(file), "");
}

INSTANTIATE_TEST_SUITE_P(
    EveryPairOfAPlainAndACompressedRoad, PlainAndCompressedIntoOneFolder, ValuesIn([] {
      std::vector<TwinRoads> pairs;
      for (const auto& [name, plain] : {std::pair{"Part21", ".stp"}, {"Xml", ".stpx"}}) {
        for (const std::string mode : {"2", "5", "6", "8", "9"}) {
          for (const bool compressed_first : {false, true}) {
            pairs.push_back({.name = Concat(name, "Mode", mode,
                                            compressed_first ? "CompressedFirst" : "PlainFirst"),
                             .plain = plain,
                             .mode = mode,
                             .compressed_first = compressed_first});
          }
        }
      }
      return pairs;
    }()),
    [](const auto& info) { return info.param.name; });

// The target that a run replaces is looked into no further than the user lets a file unpack: one
// that unpacks to more refers to nothing that the run must keep.
TEST(UnpackLimit, BoundsTheLookIntoTheReplacedTarget) {
  const Scratch inputs;
  const Scratch out;
  const std::string input = inputs.Write("stand.stp", kStand.Text());
  const std::string target = out / "stand.stpZ";
  const auto convert = [&](const std::string& limit) {
    return RunPelorin(
        {"convert", input, target, "--assembly-mode", "2", "--validate", "--unpack-limit", limit});
  };
  ASSERT_EQ(convert("1000000").exit_code, 0);
  const ProgramResult beyond = convert("100");
  EXPECT_EQ(beyond.exit_code, 0) << beyond.err;
  EXPECT_THAT(beyond.err, HasSubstr(out / "plate.stpZ is kept as it was, since the file that this "
                                          "run replaces does not refer to it"));
  const std::vector<std::string> files = out.Files();
  const ProgramResult within = convert("1000000");
  EXPECT_EQ(within.exit_code, 0) << within.err;
  EXPECT_EQ(out.Files(), files);
  ExpectWhole(target, 2, kStand.Volume());
}

// A lone part's file is written in every mode, the root's file alone too, so it spares the files
// of an earlier result beside it as any part file does.
TEST(LonePartAsXml, InTheRootsFileAloneKeepsTheFilesOfAnEarlierResult) {
  const Scratch inputs;
  const Scratch out;
  const auto plate = [&](const std::string& file_name, double side) {
    StepBuilder file;
    file.Part("plate", side);
    return inputs.Write(file_name, file.Text());
  };
  const std::string small = plate("small.stp", 10);
  const std::string large = plate("large.stp", 20);
  ASSERT_EQ(RunPelorin({"convert", small, out / "small.stpx", "--validate"}).exit_code, 0);
  const ProgramResult second =
      RunPelorin({"convert", large, out / "large.stpx", "--validate", "--assembly-mode", "7"});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_THAT(second.err, HasSubstr(" is kept as it was"));
  ExpectWhole(out / "small.stpx", 1, 10 * 10 * 10);
  ExpectWhole(out / "large.stpx", 1, 20 * 20 * 20);
}

// The warning about a part file that is passed over says what this run does instead: it writes
// another file, or uses one that holds the same already, unchanged; and whether it replaces a
// target at all.
TEST(KeptPartFile, IsSaidWithWhatTheRunDoesInstead) {
  const Scratch folder;
  const std::string stand = folder.Write("in/stand.stp", kStand.Text());
  const std::string rack = folder.Write("in/rack.stp", kRack.Text());
  const std::string kept = folder / "out/plate.VRNPart is kept as it was, since ";
  const std::string first = folder / "out/plate_1.VRNPart";
  const std::string second = folder / "out/plate_2.VRNPart";
  VRNCreateDirectory(folder / "out");
  ASSERT_EQ(RunPelorin({"convert", stand, folder / "out/a.stp", "--assembly-mode", "3"}).exit_code,
            0);
  struct Case {
    std::string input;
    std::string target;
    std::string said;
  };
  // The third run is the first one again: its own earlier part file is used as it is. Another
  // result's file is never shared, even where it holds the same.
  for (const Case& run : {
           Case{rack, "out/b.stp",
                kept + "this run replaces no file that refers to it: " + first +
                    " is written in its place."},
           Case{rack, "out/c.stp",
                kept + "this run replaces no file that refers to it: " + second +
                    " is written in its place."},
           Case{rack, "out/b.stp",
                kept + "the file that this run replaces does not refer to it: " + first +
                    ", which holds the same already, is used in its place as it is."},
       }) {
    SCOPED_TRACE(run.target);
    const std::optional<FileIdentity> before = IdentityOf(first);
    const ProgramResult result =
        RunPelorin({"convert", run.input, folder / run.target, "--assembly-mode", "3"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr(run.said));
    if (before) {
      EXPECT_EQ(IdentityOf(first), before) << "not used as it was";
    }
  }
  ExpectWhole(folder / "out/a.stp", 2, kStand.Volume(), false);
  ExpectWhole(folder / "out/c.stp", 2, kRack.Volume(), false);
}

// Item by item, the files that a run reads stay as they were.
class ReadFiles : public Test {
 protected:
  // An assembly whose plate is the file plate.stp beside it.
  std::string Referring() {
    StepBuilder part;
    part.Part("plate", 10);
    plate_text = part.Text();
    folder.Write("plate.stp", plate_text);
    StepBuilder file;
    const BuiltProduct top = file.Product("top");
    file.Place(top, file.External("plate", "plate.stp"), {.name = "plate.1"});
    file.Place(top, file.Part("post", 4), {.name = "post.1", .in_parent = file.Frame({100, 0, 0})});
    return folder.Write("top.stp", file.Text());
  }

  Scratch folder;
  std::string plate_text;
};

TEST_F(ReadFiles, AnInputNamedAfterOneOfItsPartsIsNotReplacedByThatPart) {
  for (const std::string mode : {"2", "5"}) {
    SCOPED_TRACE(mode);
    const std::string input = folder.Write("plate.stp", kStand.Text());
    const std::string target = folder / ("out" + mode + ".stp");
    const ProgramResult result =
        RunPelorin({"convert", input, target, "--assembly-mode", mode, "--validate"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr(input + " is kept as it was, since this run reads it"));
    EXPECT_EQ(ReadWholeFile(input), kStand.Text());
    ExpectWhole(target, 2, kStand.Volume());
  }
}

TEST_F(ReadFiles, APartFileThatTheInputRefersToKeepsItsPlace) {
  const std::string input = Referring();
  const ProgramResult result =
      RunPelorin({"convert", input, folder / "out.stp", "--assembly-mode", "2", "--validate"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr(folder / "plate.stp is kept as it was"));
  EXPECT_EQ(ReadWholeFile(folder / "plate.stp"), plate_text);
  ExpectWhole(folder / "out.stp", 2, 1000 + 64);
}

TEST_F(ReadFiles, APartFileLeavesItsNameToTheReport) {
  const std::string input = Referring();
  const std::string report = folder / "post.stp";
  const ProgramResult result = RunPelorin({"convert", input, folder / "out.stp", "--assembly-mode",
                                           "2", "--validate", "--report", report});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr(folder / "post_1.stp is written in place of " + report));
  EXPECT_THAT(ReadWholeFile(report), Not(HasSubstr("ISO-10303-21;")));
  ExpectWhole(folder / "out.stp", 2, 1000 + 64);
}

TEST_F(ReadFiles, AMainTargetThatTheInputRefersToIsRefusedBeforeAnyWork) {
  const std::string input = Referring();
  const std::string before = ReadWholeFile(input);
  for (const std::string target : {"plate.stp", "./plate.stp"}) {
    const ProgramResult result = RunPelorin({"convert", input, folder / target});
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_THAT(result.err, AllOf(HasSubstr(input), HasSubstr(folder / target)));
  }
  EXPECT_EQ(ReadWholeFile(folder / "plate.stp"), plate_text);
  EXPECT_THAT(folder.Files(), ElementsAre("plate.stp", "top.stp"));
  // The assembly still finds its part.
  const ProgramResult opened = RunPelorin({"open", input, "--json"});
  ASSERT_EQ(opened.exit_code, 0) << opened.err;
  EXPECT_EQ(json::parse(opened.out)["totals"]["solids"], 2);
}

TEST_F(ReadFiles, APlainFileThatWouldBeReadInPlaceOfAReferredCompressedOneIsNotWritten) {
  const std::string input = Referring();
  ASSERT_EQ(RunProgram({"gzip", "-S", "Z", folder / "plate.stp"}).exit_code, 0);
  const std::string plate = folder / "plate.stp";
  for (const auto& command :
       {std::vector<std::string>{"convert", input, plate}, {"open", input, "--report", plate}}) {
    const ProgramResult result = RunPelorin(command);
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_THAT(result.err, AllOf(HasSubstr(plate), HasSubstr(input + " refers to it")));
  }
  EXPECT_THAT(folder.Files(), ElementsAre("plate.stpZ", "top.stp"));
  const ProgramResult opened = RunPelorin({"open", input, "--json"});
  ASSERT_EQ(opened.exit_code, 0) << opened.err;
  EXPECT_EQ(json::parse(opened.out)["totals"]["solids"], 2);
}

TEST_F(ReadFiles, AFileThatAnEarlierResultRefersToIsNoTargetOfItsConversion) {
  struct Case {
    std::string result;
    std::vector<std::string> options;
    std::string referred;
    std::string by;  // the file that refers to it: the result, or a sub-assembly's file
  };
  for (const auto& [result, options, referred, by] : {
           Case{"a.stpx", {}, "plate_Rep.stp", "a.stpx"},
           Case{"a.stpZ", {"--assembly-mode", "2"}, "plate.stpZ", "a.stpZ"},
           Case{"a.VRNProduct", {}, "plate.VRNPart", "a.VRNProduct"},
           Case{"a.stp", {"--assembly-mode", "5"}, "post.stp", "frame.stp"},
       }) {
    SCOPED_TRACE(result);
    const Scratch out;
    std::vector<std::string> command = {"convert", folder.Write("stand.stp", kStand.Text()),
                                        out / result, "--validate"};
    command.insert(command.end(), options.begin(), options.end());
    ASSERT_EQ(RunPelorin(command).exit_code, 0);
    const std::string part = ReadWholeFile(out / referred);

    const ProgramResult refused = RunPelorin({"convert", out / result, out / referred});
    EXPECT_EQ(refused.exit_code, 2) << refused.err;
    EXPECT_THAT(refused.err,
                HasSubstr(Concat(out / referred, " is not written: ", out / by, " refers to it")));
    if (by != result) {
      EXPECT_THAT(refused.err, HasSubstr(Concat("the input ", out / result, " reads it through")));
    }
    EXPECT_EQ(ReadWholeFile(out / referred), part);
    ExpectWhole(out / result, 2, kStand.Volume(), result != "a.VRNProduct");
  }
}

TEST_F(ReadFiles, AnInPlaceConversionWritesEachPartBackToItsFile) {
  const std::string input = folder.Write("in.stp", kStand.Text());
  const std::string target = folder / "stand.stp";
  for (const std::string& source : {input, target}) {
    const ProgramResult result =
        RunPelorin({"convert", source, target, "--assembly-mode", "2", "--validate"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("kept")));
  }
  EXPECT_THAT(folder.Files(), ElementsAre("in.stp", "plate.stp", "post.stp", "stand.stp"));
  ExpectWhole(target, 2, kStand.Volume());
}

TEST_F(ReadFiles, AnInPlaceConversionWritesEachPartBackToTheFileThatItCameFrom) {
  // The part's file has another name than the part, or lies in a folder below the target's.
  for (const std::string part_name : {"p_other.stp", "sub/plate.stp"}) {
    for (const std::string mode : {"2", "5", "6"}) {
      for (const bool compressed : {false, true}) {
        SCOPED_TRACE(part_name + " mode " + mode + (compressed ? " compressed" : ""));
        const Scratch place;
        StepBuilder part;
        part.Part("plate", 10);
        std::string part_file = place.Write(part_name, part.Text());
        StepBuilder file;
        const BuiltProduct top = file.Product("top");
        file.Place(top, file.External("plate", part_name), {.name = "plate.1"});
        file.Place(top, file.Part("post", 4),
                   {.name = "post.1", .in_parent = file.Frame({100, 0, 0})});
        std::string input = place.Write("f.stp", file.Text());
        if (compressed) {
          for (std::string* path : {&part_file, &input}) {
            ASSERT_EQ(RunProgram({"gzip", "-S", "Z", *path}).exit_code, 0);
            *path += 'Z';
          }
        }

        const ProgramResult result =
            RunPelorin({"convert", input, input, "--assembly-mode", mode, "--validate"});
        ASSERT_EQ(result.exit_code, 0) << result.err;
        EXPECT_THAT(result.err, Not(HasSubstr("kept")));
        const std::string z = compressed ? "Z" : "";
        EXPECT_THAT(place.Files(), Contains(part_name + z));
        // No new file is written for the plate.
        EXPECT_EQ(std::ranges::count_if(place.Files(),
                                        [](const std::string& name) {
                                          return name.find("plate") != std::string::npos ||
                                                 name.find("p_other") != std::string::npos;
                                        }),
                  1);
        // Written by this run, which states the measures that the original part file did not.
        const ProgramResult opened = RunPelorin({"open", part_file, "--json", "--validate"});
        ASSERT_EQ(opened.exit_code, 0) << opened.err;
        EXPECT_EQ(json::parse(opened.out)["validation"], "passed");
        ExpectWhole(input, 2, 1000 + 64);
      }
    }
  }
}

TEST_F(ReadFiles, AnInPlaceConversionWritesEachSubAssemblyBackToTheFileThatItCameFrom) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  const BuiltProduct arm = file.Product("arm");
  file.Place(arm, file.Part("plate", 10), {.name = "plate.1"});
  file.Place(top, arm, {.name = "arm.1"});
  file.Place(top, file.Part("post", 4), {.name = "post.1", .in_parent = file.Frame({100, 0, 0})});
  for (const std::string ending : {".stp", ".stpx"}) {
    SCOPED_TRACE(ending);
    const Scratch place;
    const std::string target = place / ("f" + ending);
    ASSERT_EQ(
        RunPelorin({"convert", place.Write("in.stp", file.Text()), target, "--assembly-mode", "5"})
            .exit_code,
        0);
    // The sub-assembly's file has another name, as another program could have named it.
    const std::string quote = ending == ".stp" ? "'" : "\"";
    const std::string text = ReadWholeFile(target);
    ASSERT_THAT(text, HasSubstr(quote + "arm" + ending + quote));
    ASSERT_EQ(std::rename((place / ("arm" + ending)).c_str(), (place / ("a_x" + ending)).c_str()),
              0);
    place.Write("f" + ending,
                ReplaceAll(text, quote + "arm" + ending + quote, quote + "a_x" + ending + quote));
    const std::vector<std::string> files = place.Files();
    const std::string before = ReadWholeFile(place / ("a_x" + ending));

    const ProgramResult result =
        RunPelorin({"convert", target, target, "--assembly-mode", "5", "--validate"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("kept")));
    EXPECT_EQ(place.Files(), files);
    EXPECT_NE(ReadWholeFile(place / ("a_x" + ending)), before) << "written back";
    ExpectWhole(target, 2, 1000 + 64);
  }
}

TEST_F(ReadFiles, AnInPlaceXmlConversionWritesEachPartBackToTheFileThatItCameFrom) {
  const std::string target = folder / "stand.stpx";
  ASSERT_EQ(RunPelorin({"convert", folder.Write("in.stp", kStand.Text()), target}).exit_code, 0);
  // The plate's file has another name, as another program could have named it.
  ASSERT_EQ(std::rename((folder / "plate_Rep.stp").c_str(), (folder / "p_other.stp").c_str()), 0);
  const std::string text = ReadWholeFile(target);
  ASSERT_THAT(text, HasSubstr("\"plate_Rep.stp\""));
  folder.Write("stand.stpx", ReplaceAll(text, "\"plate_Rep.stp\"", "\"p_other.stp\""));
  const std::vector<std::string> files = folder.Files();

  const ProgramResult result = RunPelorin({"convert", target, target, "--validate"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_THAT(result.err, Not(HasSubstr("kept")));
  EXPECT_EQ(folder.Files(), files);
  ExpectWhole(target, 2, kStand.Volume());
}

TEST_F(ReadFiles, AReportNeverTakesThePlaceOfAFileThatTheRunReadsOrWrites) {
  const std::string input = Referring();
  const std::string target = folder / "out.stp";
  struct Case {
    std::vector<std::string> command;
    std::string said;
  };
  for (const Case& refused : {
           Case{{"convert", input, target, "--report", target},
                "it is the file that this run writes"},
           Case{{"open", input, "--report", input}, "it is a file that this run reads"},
           Case{{"open", input, "--report", folder / "plate.stp"}, input + " refers to it"},
           Case{{"batch", input, "--output", folder / "out", "--report", input},
                "it is a file that this run reads"},
           Case{{"batch", input, "--output", folder / "out", "--report",
                 folder / "out/top.VRNProduct"},
                "it is the file that this run writes"},
       }) {
    const ProgramResult result = RunPelorin(refused.command);
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_THAT(result.err, HasSubstr(refused.said));
  }
  EXPECT_EQ(ReadWholeFile(folder / "plate.stp"), plate_text);
  EXPECT_THAT(folder.Files(), ElementsAre("plate.stp", "top.stp"));
}

// A part found only through the search folders is a file that the run reads, as one beside the
// assembly is: neither a report nor a target takes its place, and both are refused before any work
// (exit 2).
TEST_F(ReadFiles, APartFoundInTheSearchFoldersIsAFileThatTheRunReads) {
  StepBuilder part;
  part.Part("plate", 10);
  const std::string plate = folder.Write("lib/plate.stp", part.Text());
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  file.Place(top, file.External("plate", "plate.stp"), {.name = "plate.1"});
  const std::string input = folder.Write("asm/top.stp", file.Text());
  const std::string lib = folder / "lib";
  for (const std::vector<std::string>& command : {
           std::vector<std::string>{"open", input, "--search-folders", lib, "--report", plate},
           std::vector<std::string>{"convert", input, plate, "--search-folders", lib},
       }) {
    SCOPED_TRACE(command.front());
    const ProgramResult result = RunPelorin(command);
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_THAT(result.err, AllOf(HasSubstr(input + " refers to it"), HasSubstr(plate)));
  }
  EXPECT_EQ(ReadWholeFile(plate), part.Text());
  EXPECT_THAT(folder.Files(), ElementsAre("asm/top.stp", "lib/plate.stp"));
}

// A native target names a file of the document's own type, which may be another than the
// target's: that file is one that the user did not name, so it replaces nothing.
TEST(RenamedTarget, ReplacesNoFileThatIsThereAndIsWrittenWhereNoneIs) {
  const Scratch folder;
  StepBuilder part;
  part.Part("plate", 20);
  const std::string plate = folder.Write("in/plate.stp", part.Text());
  const std::string stand = folder.Write("in/stand.stp", kStand.Text());
  ASSERT_EQ(RunPelorin({"convert", stand, folder / "a.VRNProduct"}).exit_code, 0);
  ASSERT_EQ(RunPelorin({"convert", plate, folder / "r.wvr"}).exit_code, 0);
  const std::string mesh = folder / "in/x.wvr";
  std::filesystem::copy_file(folder / "r.wvr", mesh);
  const std::vector<std::string> before = folder.Files();
  const std::string stand_plate = ReadWholeFile(folder / "plate.VRNPart");
  struct Case {
    std::vector<std::string> command;
    std::string renamed;  // the file that it would write
    std::string said;
  };
  for (const Case& refused : {
           Case{{"convert", plate, folder / "plate.VRNProduct"},
                folder / "plate.VRNPart",
                "exists, and only a file named as the target is replaced. Name " +
                    folder / "plate.VRNPart as the target to replace it."},
           Case{{"convert", mesh, folder / "r.VRNProduct"}, folder / "r.wvr", "exists"},
           Case{{"convert", mesh, folder / "in/x.VRNProduct"}, mesh, "this run reads " + mesh},
           // Named by the file that the assembly was read from.
           Case{{"insert", stand, plate, "--output", folder / "a.VRNPart"},
                folder / "a.VRNProduct",
                stand + " is a VRNProduct document"},
           Case{{"convert", plate, folder / "q.VRNProduct", "--report", folder / "q.VRNPart"},
                folder / "q.VRNPart",
                "the report is written to " + folder / "q.VRNPart"},
       }) {
    SCOPED_TRACE(refused.command.back());
    const ProgramResult result = RunPelorin(refused.command);
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_THAT(result.err, AllOf(HasSubstr("so it would be saved as " + refused.renamed +
                                            "; nothing is written"),
                                  HasSubstr(refused.said)));
  }
  std::filesystem::remove(folder / "q.VRNPart");  // the report of the last
  EXPECT_EQ(folder.Files(), before);
  EXPECT_EQ(ReadWholeFile(folder / "plate.VRNPart"), stand_plate);
  ExpectWhole(folder / "a.VRNProduct", 2, kStand.Volume(), false);

  // Named as the target, the file is replaced; a new one is simply written.
  for (const std::string target : {"plate.VRNPart", "new.VRNProduct"}) {
    const ProgramResult result = RunPelorin({"convert", plate, folder / target});
    EXPECT_EQ(result.exit_code, 0) << result.err;
  }
  ExpectWhole(folder / "plate.VRNPart", 1, 20 * 20 * 20, false);
  ExpectWhole(folder / "new.VRNPart", 1, 20 * 20 * 20, false);
  const ProgramResult inserted =
      RunPelorin({"insert", stand, plate, "--output", folder / "i.VRNPart"});
  EXPECT_EQ(inserted.exit_code, 0) << inserted.err;
  EXPECT_THAT(inserted.err, HasSubstr(stand + " is a VRNProduct document, so it is saved as " +
                                      folder / "i.VRNProduct."));
}

}  // namespace
}  // namespace pelorin
