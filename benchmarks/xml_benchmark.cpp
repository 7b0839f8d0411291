// Saving assemblies of 4,000 and 16,000 occurrences as AP242 XML, and opening them again. The
// target, both ways: the larger takes at most 4.6 times as long as the smaller.

#include <map>

#include "host/base/files.h"
#include "host/step/commands.h"
#include "host/step/options.h"
#include "yardstick.h"

namespace pelorin {
namespace {

constexpr int kParts = 10;
constexpr double kTarget = 4.6;

// Ten parts, each placed `per_part` times; made once for each size. Null when that fails.
VRNDocument* Assembly(benchmark::State& state, int per_part) {
  static std::map<int, VRNDocument_var> kMade;
  if (const auto found = kMade.find(per_part); found != kMade.end()) return found->second.get();
  const std::string data = TestDataFolder(state);
  if (data.empty()) return nullptr;
  static const TemporaryDirectory kFolder;
  const std::string path = kFolder.PathOf(Concat("assembly", per_part, ".stp"));
  const std::string make =
      Concat("python3 '", data, "/tools/make_assembly.py' '", data, "/corpus/cube_hole_ap214.stp' ",
             kParts, ' ', per_part, " >'", path, "'");
  VRNDocument_var document = std::system(make.c_str()) == 0 ? OpenFile(path) : nullptr;
  if (!document) state.SkipWithError("the assembly could not be made");
  return kMade.emplace(per_part, std::move(document)).first->second.get();
}

double SaveSeconds(VRNDocument& document, const TemporaryDirectory& folder) {
  return SecondsOf([&] { SaveDocument(document, folder.PathOf("assembly.stpx")); });
}

double OpenSeconds(const TemporaryDirectory& folder) {
  return SecondsOf([&] { OpenFile(folder.PathOf("assembly.stpx")); });
}

// Each iteration saves and opens both sizes; the counters are the best times' ratios.
void GrowthOfXml(benchmark::State& state) {
  TheStepSettings().writing.assembly_mode = AssemblyMode::kFilePerPart;
  VRNDocument* const small = Assembly(state, 400);
  VRNDocument* const large = Assembly(state, 1600);
  if (!small || !large) return;
  const TemporaryDirectory small_folder;
  const TemporaryDirectory large_folder;
  double save[2] = {HUGE_VAL, HUGE_VAL};
  double open[2] = {HUGE_VAL, HUGE_VAL};
  for (auto _ : state) {
    save[0] = std::min(save[0], SaveSeconds(*small, small_folder));
    save[1] = std::min(save[1], SaveSeconds(*large, large_folder));
    open[0] = std::min(open[0], OpenSeconds(small_folder));
    open[1] = std::min(open[1], OpenSeconds(large_folder));
  }
  state.counters["save 16k/4k"] = save[1] / save[0];
  state.counters["open 16k/4k"] = open[1] / open[0];
  state.counters["target"] = kTarget;
}

BENCHMARK(GrowthOfXml)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace pelorin
