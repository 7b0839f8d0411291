// Reading and writing a 32 MB assembly. The targets: reading at most 1.25 gzip, writing at most
// 1 gzip, and a model of at most 3 times the file's size.

#include "host/base/files.h"
#include "host/sdai/part21.h"
#include "host/sdai/sdai.h"
#include "yardstick.h"

namespace pelorin {
namespace {

constexpr StepEdition kEdition = StepEdition::kAp214e3;

// Made once; empty when that is not possible.
std::string Assembly(benchmark::State& state) {
  const std::string data = TestDataFolder(state);
  if (data.empty()) return {};
  static const TemporaryDirectory kFolder;
  const std::string path = kFolder.PathOf("assembly.stp");
  const std::string make = Concat("python3 '", data, "/tools/make_assembly.py' '", data,
                                  "/corpus/motor_holder_ap214.stp' 100 2 >'", path, "'");
  static const bool kMade = std::system(make.c_str()) == 0;
  if (!kMade) state.SkipWithError("make_assembly.py failed");
  return kMade ? path : "";
}

void ReadAssembly(benchmark::State& state) {
  const std::string path = Assembly(state);
  if (path.empty()) return;
  size_t memory = 0;
  RunAgainstGzip(state, path, [&] {
    SdaiModel model("assembly", InfoOf(kEdition).dictionary);
    ReadPart21(model, path);
    memory = model.MemoryUsed();
  });
  state.counters["model/file"] = double(memory) / double(InputFile(path).Size());
}

void WriteAssembly(benchmark::State& state) {
  const std::string path = Assembly(state);
  if (path.empty()) return;
  SdaiModel model("assembly", InfoOf(kEdition).dictionary);
  ReadPart21(model, path);
  RunAgainstGzip(state, path, [&] { WritePart21(model, path + ".copy", kEdition); });
}

// What a writer of geometry pays for each instance that it makes and fills by name.
void MakePoints(benchmark::State& state) {
  constexpr int kCount = 100'000;
  for (auto _ : state) {
    SdaiModel model("points", InfoOf(kEdition).dictionary);
    for (int i = 0; i < kCount; ++i)
      Make(model, "CARTESIAN_POINT").Set("NAME", "").Set("COORDINATES", {i, 1., 2.});
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(ReadAssembly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(WriteAssembly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(MakePoints)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pelorin
