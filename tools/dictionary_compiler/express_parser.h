// Reads the declarations of EXPRESS that a dictionary records, and steps over the rest:
// expressions, domain rules, supertype constraints, functions, procedures, rules and constants.
#pragma once

#include "dictionary_compiler/scanner.h"
#include "dictionary_compiler/schema.h"

namespace pelorin::express {

// A long form: one schema that refers to no other.
Schema ParseLongForm(Scanner& scanner);

// An ENTITY or TYPE declaration, if one comes next. It replaces an earlier one of its name.
bool AcceptDeclaration(Scanner& scanner, Schema& schema);

Type ParseType(Scanner& scanner);

}  // namespace pelorin::express
