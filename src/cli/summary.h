// What `pelorin open` prints.
#pragma once

#include <optional>

#include "host/document/totals.h"
#include "host/exchange/journal.h"

namespace pelorin::cli {

// The document is held by reference and must outlive the summary; without a mass, both outputs
// leave out the measures.
struct Summary {
  VRNDocument& document;
  Counts counts;
  std::optional<MassProperties> mass;
  ValidationStatus validation;
};

std::string AsText(const Summary& summary);
std::string AsJson(const Summary& summary);

}  // namespace pelorin::cli
