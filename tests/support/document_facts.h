// A document's tree as lines of text, so that two documents compare line by line.
#pragma once

#include <string>
#include <vector>

#include "host/document/document.h"

namespace pelorin {

// What the lines tell beside products, their names and their occurrences.
struct FactsToTell {
  bool part_looks = true;          // the colours and layers of the parts' items
  bool occurrence_colours = true;  // each occurrence's own colour
  bool placements = false;         // each occurrence's matrix and translation, to 4 places
};

// One line for each fact that a conversion must keep, sorted; a shared product is told once.
std::vector<std::string> DocumentFacts(VRNDocument& document, const FactsToTell& tell = {});

}  // namespace pelorin
