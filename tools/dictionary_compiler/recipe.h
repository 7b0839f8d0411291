// A recipe says how one dictionary is made from the published long forms. Its statements, which
// dictionaries/README.md lists, are carried out from top to bottom.
#pragma once

#include <string>

#include "dictionary_compiler/schema.h"
#include "dictionary_compiler/sources.h"

namespace pelorin::express {

// A statement that names what is not there is a CompileError: no adjustment goes stale unnoticed.
Dictionary FollowRecipe(Sources& sources, const std::string& file);

}  // namespace pelorin::express
