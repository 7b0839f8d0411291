// A file opened through the real host, with all that the user was told.
#pragma once

#include <string>
#include <vector>

#include "host/document/totals.h"
#include "host/exchange/journal.h"
#include "support/step_builder.h"

namespace pelorin {

struct Imported {
  explicit Imported(const std::string& path);
  // As a file "model.stp", which is gone again afterwards.
  explicit Imported(const StepBuilder& file);

  // "top(bolt,sub(nut,nut))": the part numbers below the root; empty without a document.
  std::string Tree() const;
  // The instance at that way down from the root.
  VRNProduct& Instance(std::initializer_list<size_t> indexes) const;
  std::uint64_t Solids() const { return CountContent(*document).solids; }
  // The last word of the key of each warning, defect and error, in order; else its text.
  std::vector<std::string> Said() const;

  Journal journal;
  VRNDocument_var document;
};

std::string TreeOf(VRNProduct& product);

}  // namespace pelorin
