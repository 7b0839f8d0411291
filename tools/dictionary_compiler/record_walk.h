// Turns a dictionary into the two tables of text records that the SDAI runtime restores.
#pragma once

#include <string>
#include <vector>

#include "dictionary_compiler/schema.h"

namespace pelorin::express {

struct Records {
  std::vector<std::string> declarations;  // "#k" in any record names the k-th, counted from 1
  std::vector<std::string> properties;
};

// One depth-first walk, over the type list, the entity list and the complex types, writes both
// tables. Throws a CompileError for a schema that the records cannot express.
Records WriteRecords(const Dictionary& dictionary);

}  // namespace pelorin::express
