// The progress that a conversion shows: each phase by its name, counting its own items.
#include <gmock/gmock.h>

#include "host/exchange/journal.h"
#include "host/step/commands.h"
#include "support/imported.h"
#include "support/settings.h"
#include "support/test_files.h"

namespace pelorin {
namespace {

using testing::ElementsAre;

struct Step {
  std::string phase;
  int done = 0;
  int total = 0;
};

class ProgressSeen final : public Journal {
 public:
  void ShowProgress(std::string_view phase, int done, int total, std::string_view) override {
    steps.push_back({std::string(phase), done, total});
  }

  // The phases in the order in which they came, each once while it lasted.
  std::vector<std::string> Phases() const {
    std::vector<std::string> phases;
    for (const Step& step : steps) {
      if (phases.empty() || phases.back() != step.phase) phases.push_back(step.phase);
    }
    return phases;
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

}  // namespace
}  // namespace pelorin
