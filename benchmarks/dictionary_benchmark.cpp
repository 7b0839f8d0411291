// What the first model of a schema pays for its dictionary. The yardstick for the largest is the
// time that `gzip -1` takes on its long form.

#include <benchmark/benchmark.h>

#include "host/sdai/dictionary_repository.h"
#include "translator/schemas/record_tables.h"

namespace pelorin {
namespace {

void RestoreDictionary(benchmark::State& state, const PackedRecords& records) {
  for (auto _ : state) {
    SdaiDictionaryRepo repository;
    RestoreTables(repository, records);
  }
}

BENCHMARK_CAPTURE(RestoreDictionary, Ap203, kRecordsOfCONFIG_CONTROL_DESIGN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RestoreDictionary, Ap242e2,
                  kRecordsOfAP242_2_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pelorin
