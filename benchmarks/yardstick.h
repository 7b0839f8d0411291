// Our targets are multiples of the time that `gzip -1` takes on the same file and machine.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace pelorin {

// The folder of third-party files. Without it the result is empty, and the benchmark is skipped.
inline std::string TestDataFolder(benchmark::State& state) {
  const char* folder = std::getenv("PELORIN_TEST_DATA");
  if (!folder) state.SkipWithError("PELORIN_TEST_DATA is not set");
  return folder ? folder : "";
}

// Shows the benchmark's time as the counter "gzip", in units of the best of three runs of gzip.
inline void CompareWithGzip(benchmark::State& state, const std::string& path) {
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> best = std::chrono::hours(1);
  for (int run = 0; run < 3; ++run) {
    const Clock::time_point start = Clock::now();
    if (std::system(("gzip -1 <'" + path + "' >/dev/null").c_str()) != 0)
      return state.SkipWithError("gzip failed");
    best = std::min<std::chrono::duration<double>>(best, Clock::now() - start);
  }
  state.counters["gzip"] = benchmark::Counter(
      best.count(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace pelorin
