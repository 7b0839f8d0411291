// Assembly mode 7 writes the root's file alone: it names the files of its children only where they
// are there beside it, and says which children it holds without their contents.
#include <gmock/gmock.h>

#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/programs.h"
#include "support/step_builder.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using namespace ::testing;
using nlohmann::json;

constexpr double kOwnSide = 10;
constexpr double kBoltSide = 4;

// An assembly that holds a cube of its own beside two bolts, 20 mm apart.
std::string RigWithShapeOfItsOwn() {
  StepBuilder file;
  const BuiltProduct rig = file.Product("rig");
  file.AddItem(rig, file.Cube(kOwnSide));
  const BuiltProduct bolt = file.Part("bolt", kBoltSide);
  file.Place(rig, bolt, {.name = "bolt.1"});
  file.Place(rig, bolt, {.name = "bolt.2", .in_parent = file.Frame({20, 0, 0})});
  return file.Text();
}

// A part "plate" and, in a sub-assembly "frame", another part "post".
std::string StandWithFrame() {
  StepBuilder file;
  const BuiltProduct stand = file.Product("stand");
  const BuiltProduct frame = file.Product("frame");
  file.Place(stand, file.Part("plate"), {.name = "plate.1"});
  file.Place(frame, file.Part("post"), {.name = "post.1"});
  file.Place(stand, frame, {.name = "frame.1", .in_parent = file.Frame({100, 0, 0})});
  return file.Text();
}

json OpenedWithValidation(const std::string& path, int exit_code) {
  const ProgramResult opened = RunPelorin({"open", path, "--json", "--validate"});
  EXPECT_EQ(opened.exit_code, exit_code) << opened.err;
  EXPECT_THAT(opened.err, Not(HasSubstr("not found")));
  return json::parse(opened.out);
}

std::vector<std::string> ProductIds(const json& opened) {
  std::vector<std::string> ids;
  for (const json& product : opened["products"]) ids.push_back(product["id"]);
  return ids;
}

// What a reader other than ours finds wrong in the file; empty when nothing is.
std::string Findings(const std::string& path) {
  return path.ends_with(".stpx") ? SchemaFindings(path) : Part21Findings(path, "ap242e1");
}

class RootFileAlone : public TestWithParam<std::string> {
 protected:
  std::string Target(const std::string& name) const { return out / (name + "." + GetParam()); }
  ProgramResult Convert(const std::string& target, const std::string& mode) const {
    return RunPelorin({"convert", input, target, "--assembly-mode", mode, "--validate"});
  }

  Scratch inputs;
  Scratch out;
  const std::string input = inputs.Write("rig.stp", RigWithShapeOfItsOwn());
};

TEST_P(RootFileAlone, AloneItHoldsTheStructureAndSaysWhatItLeavesOut) {
  const std::string target = Target("top");
  const ProgramResult converted = Convert(target, "7");
  EXPECT_EQ(converted.exit_code, 3) << converted.err;
  EXPECT_THAT(converted.err, HasSubstr("bolt is written into " + target + " without its contents"));
  EXPECT_THAT(out.Files(), ElementsAre("top." + GetParam()));
  // The other readers take plain files, and come with the test data.
  if (!GetParam().ends_with('Z')) {
    EXPECT_EQ(Findings(target), "");
  }

  const json opened = OpenedWithValidation(target, 0);
  EXPECT_EQ(ProductIds(opened).front(), "rig");
  EXPECT_THAT(ProductIds(opened), Contains("bolt"));
  EXPECT_EQ(opened["totals"]["solids"], 0);
}

TEST_P(RootFileAlone, AmongTheFilesOfItsChildrenItReopensWhole) {
  const ProgramResult all = Convert(Target("all"), "6");
  ASSERT_EQ(all.exit_code, 0) << all.err;
  const ProgramResult converted = Convert(Target("top"), "7");
  EXPECT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_EQ(converted.err.find("without its contents"), std::string::npos) << converted.err;

  const json opened = OpenedWithValidation(Target("top"), 0);
  EXPECT_EQ(opened["validation"], "passed");
  EXPECT_EQ(opened["totals"]["solids"], 3);
  const double volume = kOwnSide * kOwnSide * kOwnSide + 2 * kBoltSide * kBoltSide * kBoltSide;
  EXPECT_NEAR(opened["totals"]["volume"].get<double>(), volume, 1e-6 * volume);
}

// Among the files of an earlier result whose bolt file alone is gone, the bolt is written without
// its contents, and so it says: in AP242 XML the bolt's geometry file, still there, is reached
// through the bolt's own file only, and the root's file names it no more than it does the rest.
TEST_P(RootFileAlone, AChildWhoseOwnFileIsGoneIsWrittenWithoutItsContents) {
  ASSERT_EQ(Convert(Target("all"), "6").exit_code, 0);
  ASSERT_TRUE(std::filesystem::remove(Target("bolt")));
  const std::string target = Target("top");
  const ProgramResult converted = Convert(target, "7");
  EXPECT_EQ(converted.exit_code, 3) << converted.err;
  EXPECT_THAT(converted.err, HasSubstr("bolt is written into " + target + " without its contents"));

  const json opened = OpenedWithValidation(target, 0);
  EXPECT_THAT(ProductIds(opened), Contains("bolt"));
  EXPECT_EQ(opened["totals"]["solids"], 1);
  EXPECT_NEAR(opened["totals"]["volume"].get<double>(), kOwnSide * kOwnSide * kOwnSide, 1e-3);
}

// A file of the child's name beside the target is linked only when it holds that child: a file of
// another text, another assembly's part, or the input itself is no file of the bolt, which is then
// written without its contents, as when its file is missing.
TEST_P(RootFileAlone, ItLinksNoFileThatHoldsAnotherProduct) {
  // Another assembly's files, the washer's among them.
  StepBuilder file;
  file.Place(file.Product("other"), file.Part("washer", 30), {.name = "washer.1"});
  const Scratch other;
  ASSERT_EQ(RunPelorin({"convert", inputs.Write("other.stp", file.Text()),
                        other / ("other." + GetParam()), "--assembly-mode", "6"})
                .exit_code,
            0);
  ASSERT_EQ(Convert(Target("all"), "6").exit_code, 0);

  enum class Bolt : std::uint8_t { kText, kWasher, kInput };
  for (const Bolt bolt : {Bolt::kText, Bolt::kWasher, Bolt::kInput}) {
    constexpr std::array kCases = {"a text", "the washer's files", "the input"};
    SCOPED_TRACE(kCases.at(static_cast<size_t>(bolt)));
    std::string from = input;
    if (bolt == Bolt::kInput) {
      // Only a Part 21 file is a file of the bolt's name that holds a whole assembly.
      if (GetParam().starts_with("stpx")) continue;
      from = Target("bolt");
      ASSERT_EQ(RunPelorin({"convert", input, from}).exit_code, 0);
    }
    for (const std::string& name : other.Files()) {
      if (bolt == Bolt::kInput || !name.starts_with("washer")) continue;
      const std::string bolt_file = "bolt" + name.substr(std::string("washer").size());
      if (bolt == Bolt::kText) {
        out.Write(bolt_file, "foreign\n");
      } else {
        std::filesystem::copy_file(other / name, out / bolt_file,
                                   std::filesystem::copy_options::overwrite_existing);
      }
    }
    const std::string target = Target(Concat("top", static_cast<int>(bolt)));
    const ProgramResult converted =
        RunPelorin({"convert", from, target, "--assembly-mode", "7", "--validate"});
    EXPECT_EQ(converted.exit_code, 3) << converted.err;
    EXPECT_THAT(converted.err,
                HasSubstr("bolt is written into " + target + " without its contents"));
    // The rig's own cube alone.
    const json opened = OpenedWithValidation(target, 0);
    EXPECT_THAT(ProductIds(opened), Contains("bolt"));
    EXPECT_THAT(ProductIds(opened), Not(Contains("washer")));
    EXPECT_EQ(opened["totals"]["solids"], 1);
    EXPECT_NEAR(opened["totals"]["volume"].get<double>(), kOwnSide * kOwnSide * kOwnSide, 1e-3);
  }
}

// A native assembly of a plate and two bolts whose bolt part is missing: the bolt was never
// loaded, and is known by the name of its file alone. In Part 21 the root's file alone takes the
// bolt's file under the same rule as for a loaded child: only a file that holds the bolt is linked,
// and otherwise the bolt is written without its contents. The input's missing part is itself an
// error.
TEST(RootFileAloneOfNative, AChildNeverLoadedIsLinkedOnlyToAFileThatHoldsIt) {
  const Scratch inputs;
  StepBuilder rig;
  const BuiltProduct top = rig.Product("rig");
  rig.Place(top, rig.Part("plate", kOwnSide), {.name = "plate.1"});
  const BuiltProduct bolt = rig.Part("bolt", kBoltSide);
  rig.Place(top, bolt, {.name = "bolt.1", .in_parent = rig.Frame({20, 0, 0})});
  rig.Place(top, bolt, {.name = "bolt.2", .in_parent = rig.Frame({40, 0, 0})});
  const std::string input = inputs.Write("rig.stp", rig.Text());
  const std::string native = inputs / "rig.VRNProduct";
  ASSERT_EQ(RunPelorin({"convert", input, native}).exit_code, 0);
  ASSERT_TRUE(std::filesystem::remove(inputs / "bolt.VRNPart"));
  StepBuilder washer;
  washer.Place(washer.Product("other"), washer.Part("washer", 30), {.name = "washer.1"});
  const std::string other = inputs.Write("other.stp", washer.Text());

  constexpr double kPlate = kOwnSide * kOwnSide * kOwnSide;
  constexpr double kWhole = kPlate + 2 * kBoltSide * kBoltSide * kBoltSide;
  for (const char* extension : {"stp", "stpZ"}) {
    enum class Beside : std::uint8_t { kNothing, kText, kWasher, kBolt };
    for (const Beside beside : {Beside::kNothing, Beside::kText, Beside::kWasher, Beside::kBolt}) {
      constexpr std::array kCases = {"nothing", "a text", "the washer's file", "the bolt's file"};
      SCOPED_TRACE(Concat(extension, ", ", kCases.at(static_cast<size_t>(beside))));
      // The files of every product of the rig, then the bolt's in turn.
      const Scratch out;
      ASSERT_EQ(
          RunPelorin({"convert", input, out / Concat("all.", extension), "--assembly-mode", "6"})
              .exit_code,
          0);
      const std::string bolt_file = out / Concat("bolt.", extension);
      if (beside != Beside::kBolt) {
        ASSERT_TRUE(std::filesystem::remove(bolt_file));
      }
      if (beside == Beside::kText) out.Write(Concat("bolt.", extension), "foreign\n");
      if (beside == Beside::kWasher) {
        ASSERT_EQ(RunPelorin(
                      {"convert", other, out / Concat("other.", extension), "--assembly-mode", "6"})
                      .exit_code,
                  0);
        std::filesystem::rename(out / Concat("washer.", extension), bolt_file);
      }

      const std::string target = out / Concat("top.", extension);
      const ProgramResult converted =
          RunPelorin({"convert", native, target, "--assembly-mode", "7"});
      EXPECT_EQ(converted.exit_code, 3) << converted.err;
      EXPECT_THAT(converted.err, HasSubstr("bolt.VRNPart, which is missing"));
      const bool linked = beside == Beside::kBolt;
      EXPECT_EQ(converted.err.find("bolt is written into " + target + " without its contents") ==
                    std::string::npos,
                linked)
          << converted.err;
      EXPECT_THAT(converted.err, Not(HasSubstr("plate is written")));

      const json opened = OpenedWithValidation(target, 0);
      EXPECT_THAT(ProductIds(opened), Contains("bolt"));
      EXPECT_THAT(ProductIds(opened), Not(Contains("washer")));
      EXPECT_EQ(opened["totals"]["solids"], linked ? 3 : 1);
      const double volume = linked ? kWhole : kPlate;
      EXPECT_NEAR(opened["totals"]["volume"].get<double>(), volume, 1e-6 * volume);
    }
  }
}

// The native documents of a sub-assembly and its part: the root's file holds the sub-assembly
// without its contents, and so says nothing of what they hold.
TEST_P(RootFileAlone, ItTellsOnlyOfWhatItHoldsItself) {
  const std::string native = inputs / "stand.VRNProduct";
  const ProgramResult saved = RunPelorin({"convert", inputs.Write("stand.stp", StandWithFrame()),
                                          native, "--sub-assembly-documents", "true"});
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  const std::string target = Target("top");
  const ProgramResult converted = RunPelorin({"convert", native, target, "--assembly-mode", "7"});
  EXPECT_EQ(converted.exit_code, 3) << converted.err;
  for (const char* child : {"plate", "frame"}) {
    EXPECT_THAT(converted.err, HasSubstr(Concat(child, " is written into ", target)));
  }
  EXPECT_THAT(converted.err, Not(HasSubstr("post")));
  const json opened = OpenedWithValidation(target, 0);
  EXPECT_THAT(ProductIds(opened), ElementsAre("stand", "plate", "frame"));
}

INSTANTIATE_TEST_SUITE_P(Cli, RootFileAlone, Values("stp", "stpZ", "stpx", "stpxZ"),
                         [](const TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace pelorin
