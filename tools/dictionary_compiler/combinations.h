// The notation in which recipes list the combinations of entities that make complex types.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dictionary_compiler/scanner.h"
#include "dictionary_compiler/schema.h"

namespace pelorin::express {

using Combinations = std::vector<Names>;
// Lists that may be used by name, in the place of an entity.
using Choices = std::map<std::string, Combinations>;

// A list with commas, multiplied out: "(a, b) + (c, d), e + f" is a+c, a+d, b+c, b+d, e+f.
Combinations ParseCombinations(Scanner& scanner, const Schema& schema, const Choices& choices);

}  // namespace pelorin::express
