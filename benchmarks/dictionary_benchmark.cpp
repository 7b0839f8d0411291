// What the first model of a schema pays for its dictionary. The yardstick for the largest is the
// time that `gzip -1` takes on its long form.

#include <benchmark/benchmark.h>

#include "host/sdai/dictionary_repository.h"
#include "translator/schemas/record_tables.h"
#include "yardstick.h"

namespace pelorin {
namespace {

void RestoreDictionary(benchmark::State& state, const PackedRecords& records,
                       const char* long_form) {
  const std::string data = TestDataFolder(state);
  if (data.empty()) return;
  RunAgainstGzip(state, data + "/express/" + long_form, [&] {
    SdaiDictionaryRepo repository;
    RestoreTables(repository, records);
  });
}

BENCHMARK_CAPTURE(RestoreDictionary, Ap203, kRecordsOfCONFIG_CONTROL_DESIGN, "ap203e1.exp")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RestoreDictionary, Ap242e2,
                  kRecordsOfAP242_2_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF, "ap242e3.exp")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pelorin
