// The C++ source file that carries one dictionary's records into the module.
#pragma once

#include <string>

#include "dictionary_compiler/sources.h"

namespace pelorin::express {

// Follows the recipe, walks the dictionary and prints its tables. Throws CompileError.
std::string CompileTableSource(Sources& sources, const std::string& recipe);

}  // namespace pelorin::express
