// Our targets are multiples of the time that `gzip -1` takes on the same file and machine.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

namespace pelorin {

// The folder of third-party files. Without it the result is empty, and the benchmark is skipped.
inline std::string TestDataFolder(benchmark::State& state) {
  const char* folder = std::getenv("PELORIN_TEST_DATA");
  if (!folder) state.SkipWithError("PELORIN_TEST_DATA is not set");
  return folder ? folder : "";
}

template <class Work>
double SecondsOf(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the benchmark. The counter "gzips" is its best time over the best of three runs of gzip.
template <class Work>
void RunAgainstGzip(benchmark::State& state, const std::string& path, Work work) {
  double best = HUGE_VAL;
  for (auto _ : state) best = std::min(best, SecondsOf(work));

  const auto gzip = [&] {
    if (std::system(("gzip -1 <'" + path + "' >/dev/null").c_str()) != 0)
      state.SkipWithError("gzip failed");
  };
  state.counters["gzips"] = best / std::min({SecondsOf(gzip), SecondsOf(gzip), SecondsOf(gzip)});
}

}  // namespace pelorin
