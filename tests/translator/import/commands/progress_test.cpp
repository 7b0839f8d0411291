// The progress that a conversion shows: each phase by its name, counting its own items.
#include <gmock/gmock.h>

#include "host/base/files.h"
#include "host/exchange/journal.h"
#include "host/step/commands.h"
#include "support/imported.h"
#include "support/settings.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsSupersetOf;
using testing::UnorderedElementsAre;

struct Step {
  std::string phase;
  int done = 0;
  int total = 0;
  std::string comment;
};

class ProgressSeen final : public Journal {
 public:
  void ShowProgress(std::string_view phase, int done, int total,
                    std::string_view comment) override {
    steps.push_back({std::string(phase), done, total, std::string(comment)});
  }

  // The phases in the order in which they came, each once while it lasted.
  std::vector<std::string> Phases() const {
    std::vector<std::string> phases;
    for (const Step& step : steps) {
      if (phases.empty() || phases.back() != step.phase) phases.push_back(step.phase);
    }
    return phases;
  }

  // The items named in a phase, each once, in the order in which they came.
  std::vector<std::string> Items(std::string_view phase) const {
    std::vector<std::string> items;
    for (const Step& step : steps) {
      if (step.phase == phase && !step.comment.empty() &&
          std::ranges::find(items, step.comment) == items.end()) {
        items.push_back(step.comment);
      }
    }
    return items;
  }

  std::vector<Step> steps;
};

std::string Assembly(const Scratch& folder) {
  StepBuilder file;
  const BuiltProduct top = file.Product("top");
  const BuiltProduct middle = file.Product("middle");
  file.Place(middle, file.Part("cube"));
  file.Place(middle, file.Part("block", 20), {.in_parent = file.Frame({50, 0, 0})});
  file.Place(top, middle);
  file.Place(top, middle, {.in_parent = file.Frame({0, 100, 0})});
  return folder.Write("assembly.stp", file.Text());
}

// Reading counts the file's products and writing the parts that it writes, so the count of one
// phase starts anew in the next; the name of the phase says which is which.
TEST(Progress, ReadingAndThenWritingAreNamedAndEachCountsUpward) {
  const Scratch folder;
  const std::string input = Assembly(folder);
  for (const auto& [target, mode] :
       {std::pair{"out.stp", AssemblyMode::kOneFile}, {"out.stpx", AssemblyMode::kFilePerPart}}) {
    SCOPED_TRACE(target);
    const TestSettings settings;
    settings.step.writing.assembly_mode = mode;
    ProgressSeen journal;
    ASSERT_EQ(ConvertFile(input, folder / target), S_OK);
    EXPECT_THAT(journal.Phases(), ElementsAre("reading", "writing"));
    for (size_t i = 1; i < journal.steps.size(); ++i) {
      const Step &before = journal.steps[i - 1], &step = journal.steps[i];
      if (step.phase == before.phase) {
        EXPECT_GE(step.done, before.done) << step.phase << ' ' << i;
      }
    }
  }
}

// The long work within a phase is a phase of its own, named with the part at hand: measuring each
// part as it is read, meshing each part for a graphic file, and then writing the file.
TEST(Progress, MeasuringAndMeshingAreShownWithTheirParts) {
  const Scratch folder;
  const std::string input = Assembly(folder);
  {
    const TestSettings settings;
    settings.validation.level = ValidationSettings::kOn;
    ProgressSeen journal;
    ASSERT_EQ(ConvertFile(input, folder / "out.stp"), S_OK);
    EXPECT_THAT(journal.Phases(), IsSupersetOf({"reading", "measuring", "writing"}));
    EXPECT_THAT(journal.Items("measuring"), UnorderedElementsAre("cube", "block"));
  }
  ProgressSeen journal;
  ASSERT_EQ(ConvertFile(input, folder / "out.wvr"), S_OK);
  EXPECT_THAT(journal.Phases(), ElementsAre("reading", "meshing", "writing"));
  // Each part is meshed once, however often it is placed.
  EXPECT_THAT(journal.Items("meshing"), UnorderedElementsAre("cube", "block"));
  EXPECT_THAT(journal.steps, Contains(testing::AllOf(testing::Field(&Step::phase, "meshing"),
                                                     testing::Field(&Step::total, 2),
                                                     testing::Field(&Step::done, 1))));
  EXPECT_THAT(journal.Items("writing"), ElementsAre("out.wvr"));
}

// Each part file is named as it is written, not the last part of the assembly on every step.
TEST(Progress, WritingPartFilesNamesEachPart) {
  const Scratch folder;
  const std::string input = Assembly(folder);
  for (const AssemblyMode mode : {AssemblyMode::kFilePerPart, AssemblyMode::kNested}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const TestSettings settings;
    settings.step.writing.assembly_mode = mode;
    const std::string target = folder / Concat("mode", static_cast<int>(mode), "/out.stp");
    VRNCreateDirectory(VRNSplitPath(target).directory);
    ProgressSeen journal;
    ASSERT_EQ(ConvertFile(input, target), S_OK);
    std::vector<std::pair<int, std::string>> counted;  // the part at hand at each count
    for (const Step& step : journal.steps) {
      if (step.phase == "writing" && step.total == 2) counted.emplace_back(step.done, step.comment);
    }
    EXPECT_THAT(counted, IsSupersetOf({std::pair{0, std::string("cube")},
                                       std::pair{1, std::string("block")}}));
  }
}

}  // namespace
}  // namespace pelorin
