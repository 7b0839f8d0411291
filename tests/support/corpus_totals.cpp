/*
 * Measures a document and compares it with the entry that expected.json holds under the given
 * name.
 */
#include "support/corpus_totals.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "host/base/files.h"
#include "host/document/totals.h"
#include "support/test_files.h"

namespace pelorin {

void ExpectCorpusTotals(const std::string& name, VRNDocument& document) {
  const auto expected = nlohmann::json::parse(ReadWholeFile(Corpus("expected.json")))[name];
  const MassProperties mass = MeasureContent(document);
  const auto centroid = expected["centroid"].get<std::vector<double>>();
  EXPECT_EQ(CountContent(document).solids, expected["solids"]);
  // Dividing makes the tolerance relative: an expected 2000 allows a difference of 2. The expected
  // value must not be zero.
  EXPECT_NEAR(mass.volume / expected["volume"].get<double>(), 1, 1e-3);
  EXPECT_NEAR(mass.area / expected["area"].get<double>(), 1, 1e-3);
  EXPECT_LT(Distance(mass.centroid, {centroid[0], centroid[1], centroid[2]}), 0.05);
}

}  // namespace pelorin
